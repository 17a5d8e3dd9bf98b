#pragma once
// Dossiers de l'utilisateur, selon l'environnement (correspondance Linux des dossiers de Windows).
// Une variable vide compte comme absente (un chemin vide mènerait au dossier courant).

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace kaloma {

// USERPROFILE si défini, sinon HOME.
std::optional<std::filesystem::path> dossierProfil();
// Dossier Documents : Windows, celui que montre l'Explorateur (dossier connu, éventuellement déplacé dans
// OneDrive), sinon profil + "Documents" ; ailleurs, profil + "Documents".
std::optional<std::filesystem::path> dossierDocuments();
// Racine OneDrive (variables OneDrive, OneDriveCommercial) qui contient ce chemin ; jamais hors Windows.
std::optional<std::filesystem::path> racineOneDrive(const std::filesystem::path& chemin);
// Une erreur système d'accès refusé (code ou texte d'erreur rendu par les fonctions de fichiers).
bool estAccesRefuse(const std::error_code& erreur);
bool estAccesRefuse(const std::string& texte_erreur);
// Comment lever un refus d'écriture dans un dossier, pour un message en français.
std::string conseilAccesRefuse();
// LOCALAPPDATA si défini, sinon XDG_DATA_HOME, sinon HOME/.local/share.
std::optional<std::filesystem::path> dossierDonneesLocales();
// TMPDIR si défini, sinon /tmp.
std::filesystem::path dossierTemporaire();
// Données de l'application : données locales (sinon temporaire) + identifiant, ex. "com.kaloma.ptme".
std::filesystem::path dossierDonneesApplication(const std::string& identifiant);

}  // namespace kaloma
