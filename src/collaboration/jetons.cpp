#include "jetons.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <sys/random.h>

namespace kaloma {

namespace {

constexpr std::size_t OCTETS_JETON = 32;

void remplirAleatoire(std::uint8_t* octets, std::size_t taille) {
    std::size_t rempli = 0;
    while (rempli < taille) {
        const ssize_t n = ::getrandom(octets + rempli, taille - rempli, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Sans source sûre, aucun jeton prévisible n'est émis.
            throw std::runtime_error("source aléatoire du système indisponible");
        }
        rempli += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string genererJeton() {
    std::array<std::uint8_t, OCTETS_JETON> octets{};
    remplirAleatoire(octets.data(), octets.size());
    constexpr char HEXA[] = "0123456789abcdef";
    std::string jeton;
    jeton.reserve(OCTETS_JETON * 2);
    for (const auto o : octets) {
        jeton.push_back(HEXA[o >> 4]);
        jeton.push_back(HEXA[o & 0x0F]);
    }
    return jeton;
}

bool comparerJeton(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty() || a.size() != b.size()) return false;
    // volatile : le compilateur ne transforme pas la boucle en comparaison à sortie anticipée.
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace kaloma
