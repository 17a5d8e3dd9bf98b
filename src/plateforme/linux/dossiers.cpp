/*
 * Resolves per-user folders from environment variables, treating unset or empty ones as absent.
 * USERPROFILE and LOCALAPPDATA are tried first, so when they are set they win over HOME and the
 * XDG variable.
 */
#include "dossiers.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kaloma {

namespace {

std::optional<std::filesystem::path> variable(const char* nom) {
    const char* valeur = std::getenv(nom);
    if (valeur == nullptr || *valeur == '\0') return std::nullopt;
    return std::filesystem::path(valeur);
}

}  // namespace

std::optional<std::filesystem::path> dossierProfil() {
    if (auto profil = variable("USERPROFILE")) return profil;
    return variable("HOME");
}

std::optional<std::filesystem::path> dossierDocuments() {
    if (auto profil = dossierProfil()) return *profil / "Documents";
    return std::nullopt;
}

// Always empty here, whatever the path.
std::optional<std::filesystem::path> racineOneDrive(const std::filesystem::path&) { return std::nullopt; }

bool estAccesRefuse(const std::error_code& erreur) {
    return erreur == std::errc::permission_denied || erreur == std::errc::operation_not_permitted ||
           erreur == std::errc::read_only_file_system;
}

// Only an exact match with one of these generic messages counts, so a text with any added context
// gives false.
bool estAccesRefuse(const std::string& texte_erreur) {
    for (const int code : {EACCES, EPERM, EROFS}) {
        if (texte_erreur == std::generic_category().message(code)) return true;
    }
    return false;
}

std::string conseilAccesRefuse() {
    return "Vérifiez les droits de ce dossier, ou choisissez un autre dossier pour les documents dans Paramètres.";
}

std::optional<std::filesystem::path> dossierDonneesLocales() {
    if (auto locales = variable("LOCALAPPDATA")) return locales;
    if (auto xdg = variable("XDG_DATA_HOME")) return xdg;
    // XDG default under HOME: HOME=/home/a gives /home/a/.local/share.
    if (auto maison = variable("HOME")) return *maison / ".local" / "share";
    return std::nullopt;
}

std::filesystem::path dossierTemporaire() {
    if (auto tmp = variable("TMPDIR")) return *tmp;
    return "/tmp";
}

std::filesystem::path dossierDonneesApplication(const std::string& identifiant) {
    // With no data folder, TMPDIR unset and identifiant app, the result is /tmp/app.
    return dossierDonneesLocales().value_or(dossierTemporaire()) / identifiant;
}

}  // namespace kaloma
