/*
 * Locates the user's Windows folders: profile, Documents, local data, temporary folder, and the
 * OneDrive root that contains a given path. It also tells whether an error means access was
 * refused. Environment variables are read in UTF-16 through variable. Documents comes first from
 * the known-folder API, then from profile\Documents. The application data folder falls back to the
 * temporary path when LOCALAPPDATA is unset.
 */
#include "dossiers.h"

#include "utf16.h"

#include <shlobj.h>

#include <vector>

namespace kaloma {

namespace {

// Variables lues en UTF-16 : un profil "C:\Users\Élodie" garde ses accents.
std::optional<std::filesystem::path> variable(const wchar_t* nom) {
    std::vector<wchar_t> tampon(512);
    for (;;) {
        // When the value fits, the call returns its length without the NUL; when it does not, it
        // returns the size needed, NUL included. For example, a 600-character value first returns
        // 601, the buffer grows to 601, and the second call returns 600 < 601.
        const DWORD n = ::GetEnvironmentVariableW(nom, tampon.data(), static_cast<DWORD>(tampon.size()));
        // Zero covers both an unset variable and a failed call; both give nullopt.
        if (n == 0) return std::nullopt;
        if (n < tampon.size()) return std::filesystem::path(std::wstring(tampon.data(), n));
        tampon.resize(n);
    }
}

}  // namespace

std::optional<std::filesystem::path> dossierProfil() { return variable(L"USERPROFILE"); }

// FOLDERID_Documents, écrit ici pour ne dépendre d'aucune bibliothèque d'identifiants.
constexpr GUID DOSSIER_CONNU_DOCUMENTS = {0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};

// Le dossier que l'Explorateur montre comme « Documents » : déplacé par OneDrive ou par une stratégie, il
// n'est plus sous le profil.
std::optional<std::filesystem::path> dossierDocuments() {
    // CoTaskMemFree runs even on failure and accepts a null pointer; an empty result counts as a
    // failure.
    PWSTR chemin = nullptr;
    const HRESULT hr = ::SHGetKnownFolderPath(DOSSIER_CONNU_DOCUMENTS, KF_FLAG_DEFAULT, nullptr, &chemin);
    std::optional<std::filesystem::path> connu;
    if (SUCCEEDED(hr) && chemin != nullptr && *chemin != L'\0') connu = std::filesystem::path(chemin);
    ::CoTaskMemFree(chemin);
    if (connu) return connu;
    if (auto profil = dossierProfil()) return *profil / L"Documents";
    return std::nullopt;
}

std::optional<std::filesystem::path> racineOneDrive(const std::filesystem::path& chemin) {
    // lexically_normal removes "." and ".." and repeated separators, so the prefix test below
    // compares like with like.
    const std::wstring cible = chemin.lexically_normal().wstring();
    for (const wchar_t* nom : {L"OneDrive", L"OneDriveCommercial"}) {
        const auto racine = variable(nom);
        if (!racine) continue;
        std::wstring r = racine->lexically_normal().wstring();
        while (r.size() > 3 && (r.back() == L'\\' || r.back() == L'/')) r.pop_back();
        // A target shorter than the root cannot lie inside it.
        if (r.empty() || cible.size() < r.size()) continue;
        // Même début (sans casse, comme le système de fichiers) et fin sur une limite de dossier.
        if (::CompareStringOrdinal(cible.c_str(), static_cast<int>(r.size()), r.c_str(), static_cast<int>(r.size()), TRUE) !=
            CSTR_EQUAL) {
            continue;
        }
        // For example, the root C:\Users\A\OneDrive matches C:\Users\A\OneDrive\Docs but not
        // C:\Users\A\OneDriveX; a root that ends with a backslash already marks the boundary. The
        // value returned is the variable as it was read, not the normalised one.
        if (cible.size() == r.size() || cible[r.size()] == L'\\' || cible[r.size()] == L'/' || r.back() == L'\\') return racine;
    }
    return std::nullopt;
}

bool estAccesRefuse(const std::error_code& erreur) {
    // Comparing against std::errc goes through the generic error condition; the raw Win32 codes
    // are checked separately.
    if (erreur == std::errc::permission_denied) return true;
    return erreur.category() == std::system_category() &&
           (erreur.value() == ERROR_ACCESS_DENIED || erreur.value() == ERROR_WRITE_PROTECT);
}

bool estAccesRefuse(const std::string& texte_erreur) {
    // Only texts produced by messageErreurWindows for these two codes match; any other wording of
    // the same error does not.
    return texte_erreur == messageErreurWindows(ERROR_ACCESS_DENIED) || texte_erreur == messageErreurWindows(ERROR_WRITE_PROTECT);
}

std::string conseilAccesRefuse() {
    return "Si l'« Accès contrôlé aux dossiers » est actif, autorisez KALOMA PTME dans Sécurité Windows › Protection "
           "contre les virus et menaces › Protection contre les ransomwares › Autoriser une application via l'Accès "
           "contrôlé aux dossiers ; ou choisissez un autre dossier pour les documents dans Paramètres.";
}

std::optional<std::filesystem::path> dossierDonneesLocales() { return variable(L"LOCALAPPDATA"); }

std::filesystem::path dossierTemporaire() {
    std::vector<wchar_t> tampon(MAX_PATH + 1);
    const DWORD n = ::GetTempPathW(static_cast<DWORD>(tampon.size()), tampon.data());
    // Zero means failure, and a result at least the buffer size means it was too small; both cases
    // fall back to the fixed system path.
    if (n == 0 || n >= tampon.size()) return std::filesystem::path(L"C:\\Windows\\Temp");
    return std::filesystem::path(std::wstring(tampon.data(), n));
}

std::filesystem::path dossierDonneesApplication(const std::string& identifiant) {
    // The identifier is converted to UTF-16 before it is appended, so non-ASCII names keep their
    // characters.
    return dossierDonneesLocales().value_or(dossierTemporaire()) / versUtf16(identifiant);
}

}  // namespace kaloma
