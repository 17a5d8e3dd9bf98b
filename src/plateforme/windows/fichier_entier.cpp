#include "fichier_entier.h"

#include "chemin_long.h"
#include "utf16.h"

#include <atomic>

namespace kaloma {

namespace {

std::atomic<unsigned> compteur{0};

struct Poignee {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Poignee() {
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};

}  // namespace

// Sous Windows, les fichiers qui gardent des secrets vivent dans le profil de l'utilisateur (données
// locales), dont les droits hérités le réservent déjà à son propriétaire : `Lecteurs` n'y change rien.
std::string ecrireFichierEntier(const std::filesystem::path& chemin, std::string_view octets, Lecteurs) {
    // Nom temporaire court dans le même dossier : le remplacement reste sur le même volume.
    const std::filesystem::path temporaire =
        chemin.parent_path() / (L".kaloma-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                std::to_wstring(compteur.fetch_add(1)) + L".tmp");
    const std::wstring long_temporaire = cheminLong(temporaire);
    DWORD code = ERROR_SUCCESS;
    {
        Poignee f;
        f.h = ::CreateFileW(long_temporaire.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
        if (f.h == INVALID_HANDLE_VALUE) return messageErreurWindows(::GetLastError());
        std::size_t ecrits = 0;
        while (code == ERROR_SUCCESS && ecrits < octets.size()) {
            const auto morceau = static_cast<DWORD>(std::min<std::size_t>(octets.size() - ecrits, 1u << 24));
            DWORD n = 0;
            if (!::WriteFile(f.h, octets.data() + ecrits, morceau, &n, nullptr)) code = ::GetLastError();
            else ecrits += n;
        }
        // Le contenu doit être sur le disque avant de remplacer l'ancien fichier.
        if (code == ERROR_SUCCESS && !::FlushFileBuffers(f.h)) code = ::GetLastError();
        if (!::CloseHandle(f.h) && code == ERROR_SUCCESS) code = ::GetLastError();
        f.h = INVALID_HANDLE_VALUE;
    }
    if (code == ERROR_SUCCESS &&
        !::MoveFileExW(long_temporaire.c_str(), cheminLong(chemin).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        code = ::GetLastError();
    }
    if (code != ERROR_SUCCESS) {
        ::DeleteFileW(long_temporaire.c_str());
        return messageErreurWindows(code);
    }
    return {};
}

// Les dossiers héritent des droits du dossier parent (profil de l'utilisateur) : rien à restreindre ici.
std::string creerDossiersPrives(const std::filesystem::path& dossier) {
    std::error_code e;
    std::filesystem::create_directories(dossier, e);
    if (e) return e.message();
    if (!std::filesystem::is_directory(dossier, e)) return std::make_error_code(std::errc::not_a_directory).message();
    return {};
}

void restreindreDossier(const std::filesystem::path&) {}

}  // namespace kaloma
