#include "alea.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

namespace kaloma {

bool remplirAleatoire(std::uint8_t* octets, std::size_t taille) {
    // Générateur préféré du système : aucune poignée d'algorithme à ouvrir ni à fermer.
    while (taille > 0) {
        const auto morceau = static_cast<ULONG>(std::min<std::size_t>(taille, 1u << 20));
        if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, octets, morceau, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
        octets += morceau;
        taille -= morceau;
    }
    return true;
}

}  // namespace kaloma
