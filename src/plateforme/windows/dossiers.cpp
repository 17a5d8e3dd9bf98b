#include "dossiers.h"

#include "utf16.h"

#include <vector>

namespace kaloma {

namespace {

// Variables lues en UTF-16 : un profil "C:\Users\Élodie" garde ses accents.
std::optional<std::filesystem::path> variable(const wchar_t* nom) {
    std::vector<wchar_t> tampon(512);
    for (;;) {
        const DWORD n = ::GetEnvironmentVariableW(nom, tampon.data(), static_cast<DWORD>(tampon.size()));
        if (n == 0) return std::nullopt;
        if (n < tampon.size()) return std::filesystem::path(std::wstring(tampon.data(), n));
        tampon.resize(n);
    }
}

}  // namespace

std::optional<std::filesystem::path> dossierProfil() { return variable(L"USERPROFILE"); }

std::optional<std::filesystem::path> dossierDocuments() {
    if (auto profil = dossierProfil()) return *profil / L"Documents";
    return std::nullopt;
}

std::optional<std::filesystem::path> dossierDonneesLocales() { return variable(L"LOCALAPPDATA"); }

std::filesystem::path dossierTemporaire() {
    std::vector<wchar_t> tampon(MAX_PATH + 1);
    const DWORD n = ::GetTempPathW(static_cast<DWORD>(tampon.size()), tampon.data());
    if (n == 0 || n >= tampon.size()) return std::filesystem::path(L"C:\\Windows\\Temp");
    return std::filesystem::path(std::wstring(tampon.data(), n));
}

std::filesystem::path dossierDonneesApplication(const std::string& identifiant) {
    return dossierDonneesLocales().value_or(dossierTemporaire()) / versUtf16(identifiant);
}

}  // namespace kaloma
