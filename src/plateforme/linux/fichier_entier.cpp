#include "fichier_entier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kaloma {

namespace {

std::atomic<unsigned> compteur{0};

// strerror_r : sûr entre fils (version GNU, qui rend le texte).
std::string erreurSysteme(int code) {
    char tampon[256];
    return ::strerror_r(code, tampon, sizeof tampon);
}

}  // namespace

std::string ecrireFichierEntier(const std::filesystem::path& chemin, std::string_view octets, Lecteurs lecteurs) {
    // Nom temporaire court : un nom final proche de la limite de 255 octets doit rester enregistrable.
    const std::filesystem::path temporaire =
        chemin.parent_path() / (".kaloma-" + std::to_string(getpid()) + "-" + std::to_string(compteur.fetch_add(1)) + ".tmp");
    const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            lecteurs == Lecteurs::ProprietaireSeul ? 0600 : 0644);
    if (fd < 0) return erreurSysteme(errno);
    // Le masque ne fait que retirer des droits ; fixés ici pour ne jamais dépendre de lui.
    if (lecteurs == Lecteurs::ProprietaireSeul) (void)::fchmod(fd, 0600);

    int code = 0;
    std::size_t ecrits = 0;
    while (code == 0 && ecrits < octets.size()) {
        const ssize_t n = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) code = errno;
        else ecrits += static_cast<std::size_t>(n);
    }
    // Le contenu doit être sur le disque avant de remplacer l'ancien fichier.
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temporaire.c_str(), chemin.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temporaire.c_str());
        return erreurSysteme(code);
    }
    return {};
}

std::string creerDossiersPrives(const std::filesystem::path& dossier) {
    std::filesystem::path chemin;
    for (const auto& partie : dossier) {
        chemin /= partie;
        if (::mkdir(chemin.c_str(), 0700) == 0) {
            (void)::chmod(chemin.c_str(), 0700);
            continue;
        }
        if (errno != EEXIST) return erreurSysteme(errno);
    }
    std::error_code e;
    if (!std::filesystem::is_directory(dossier, e)) return std::make_error_code(std::errc::not_a_directory).message();
    return {};
}

void restreindreDossier(const std::filesystem::path& dossier) { (void)::chmod(dossier.c_str(), 0700); }

}  // namespace kaloma
