#include "jetons.h"

#include "alea.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace kaloma {

namespace {

constexpr std::size_t OCTETS_JETON = 32;

}  // namespace

std::string genererJeton() {
    std::array<std::uint8_t, OCTETS_JETON> octets{};
    // Sans source sûre, aucun jeton prévisible n'est émis.
    if (!remplirAleatoire(octets.data(), octets.size())) throw std::runtime_error("source aléatoire du système indisponible");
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
