#include "serveur.h"
#include "systeme.h"

#include "systeme_windows.h"
#include <array>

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

bool adresseAcceptable(in_addr adresse) {
    const std::uint32_t a = ntohl(adresse.s_addr);
    const unsigned premier = a >> 24;
    const unsigned second = (a >> 16) & 0xFF;
    return premier != 127 && a != 0 && !(premier == 169 && second == 254);
}

// Connecter une socket UDP choisit seulement la route sortante : rien n'est envoyé.
std::string sonder(const Sonde& sonde) {
    if (!demarrerWinsock()) return {};
    Descripteur s(versDescripteur(::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT)));
    if (!s.valide()) return {};
    sockaddr_in locale{};
    locale.sin_family = AF_INET;
    // Bound to the zero address and port, the socket lets the system pick the source address,
    // which connect fixes from the route and getsockname reads back.
    if (::bind(versSocket(s.fd()), reinterpret_cast<sockaddr*>(&locale), sizeof locale) != 0) return {};
    sockaddr_in cible{};
    cible.sin_family = AF_INET;
    cible.sin_port = htons(sonde.port);
    ::inet_pton(AF_INET, sonde.ip, &cible.sin_addr);
    if (::connect(versSocket(s.fd()), reinterpret_cast<sockaddr*>(&cible), sizeof cible) != 0) return {};
    sockaddr_in lue{};
    int taille = sizeof lue;
    if (::getsockname(versSocket(s.fd()), reinterpret_cast<sockaddr*>(&lue), &taille) != 0 || lue.sin_family != AF_INET) return {};
    if (!adresseAcceptable(lue.sin_addr)) return {};
    char texte[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &lue.sin_addr, texte, sizeof texte);
    return texte;
}

}  // namespace

std::string trouverAdresseLocale() {
    for (const auto& sonde : SONDES) {
        if (std::string ip = sonder(sonde); !ip.empty()) return ip;
    }
    return "127.0.0.1";
}

}  // namespace kaloma
