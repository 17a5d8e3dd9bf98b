#include "serveur.h"
#include "systeme.h"

#include <array>

// Choix de l'adresse annoncée : les sondes et le tri sont les mêmes pour tous les systèmes ;
// seule la question posée au système (adresseLocaleVers) lui est propre.

namespace kaloma {

namespace {

struct Sonde {
    const char* ip;
    std::uint16_t port;
};

constexpr std::array<Sonde, 7> SONDES{{
    {"192.168.1.1", 80}, {"192.168.0.1", 80}, {"192.168.137.1", 80}, {"192.168.43.1", 80},
    {"10.0.0.1", 80}, {"172.16.0.1", 80}, {"8.8.8.8", 80},
}};

// Ni boucle locale, ni adresse nulle, ni adresse automatique (169.254/16) : personne ne pourrait s'y connecter.
bool adresseAcceptable(std::uint32_t a) {
    const unsigned premier = a >> 24;
    const unsigned second = (a >> 16) & 0xFF;
    return premier != 127 && a != 0 && !(premier == 169 && second == 254);
}

std::string enTexte(std::uint32_t a) {
    return std::to_string(a >> 24) + '.' + std::to_string((a >> 16) & 0xFF) + '.' + std::to_string((a >> 8) & 0xFF) + '.' +
           std::to_string(a & 0xFF);
}

}  // namespace

std::string trouverAdresseLocale() {
    for (const auto& sonde : SONDES) {
        const std::uint32_t a = adresseLocaleVers(sonde.ip, sonde.port);
        if (adresseAcceptable(a)) return enTexte(a);
    }
    return "127.0.0.1";
}

}  // namespace kaloma
