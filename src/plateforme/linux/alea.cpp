/*
 * Fills the buffer from the kernel with getrandom, looping over partial reads and retrying on
 * EINTR; any other error returns false.
 */
#include "alea.h"

#include <cerrno>
#include <sys/random.h>

namespace kaloma {

bool remplirAleatoire(std::uint8_t* octets, std::size_t taille) {
    std::size_t rempli = 0;
    while (rempli < taille) {
        const ssize_t n = ::getrandom(octets + rempli, taille - rempli, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        rempli += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace kaloma
