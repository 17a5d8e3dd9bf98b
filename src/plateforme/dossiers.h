#pragma once
// Dossiers de l'utilisateur, selon l'environnement (correspondance Linux des dossiers de Windows).
// Une variable vide compte comme absente (un chemin vide mènerait au dossier courant).

#include <filesystem>
#include <optional>
#include <string>

namespace kaloma {

// USERPROFILE si défini, sinon HOME.
std::optional<std::filesystem::path> dossierProfil();
// Profil + "Documents".
std::optional<std::filesystem::path> dossierDocuments();
// LOCALAPPDATA si défini, sinon XDG_DATA_HOME, sinon HOME/.local/share.
std::optional<std::filesystem::path> dossierDonneesLocales();
// TMPDIR si défini, sinon /tmp.
std::filesystem::path dossierTemporaire();
// Données de l'application : données locales (sinon temporaire) + identifiant, ex. "com.kaloma.ptme".
std::filesystem::path dossierDonneesApplication(const std::string& identifiant);

}  // namespace kaloma
