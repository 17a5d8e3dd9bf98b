#include "contenu_noyau.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kaloma {

std::shared_ptr<const ContenuNoyau> ContenuNoyau::creer(Morceau octets) {
    if (!octets) return nullptr;
    Descripteur fd(::memfd_create("kaloma-fichier", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valide()) return nullptr;
    const std::string& texte = *octets;
    std::size_t ecrit = 0;
    while (ecrit < texte.size()) {
        const ssize_t n = ::write(fd.fd(), texte.data() + ecrit, texte.size() - ecrit);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return nullptr;
        ecrit += static_cast<std::size_t>(n);
    }
    // Plus personne ne peut changer ces octets : ce qui part est toujours ce qui a été copié.
    ::fcntl(fd.fd(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return std::shared_ptr<const ContenuNoyau>(new ContenuNoyau(std::move(fd), std::move(octets)));
}

}  // namespace kaloma
