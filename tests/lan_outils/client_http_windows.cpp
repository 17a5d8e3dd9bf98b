#include "client_http.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <random>

// Mêmes outils que sous Linux, sur Winsock.

namespace kaloma::tests {

namespace {

void demarrer() {
    static std::once_flag une_fois;
    std::call_once(une_fois, [] {
        WSADATA donnees{};
        ::WSAStartup(MAKEWORD(2, 2), &donnees);
    });
}

bool portDisponible(std::uint16_t port) {
    demarrer();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Comme le serveur : usage exclusif, sinon un port tenu par un autre paraîtrait libre.
    BOOL un = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&un), sizeof un);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
    ::closesocket(s);
    return ok;
}

}  // namespace

int connecterBrut(std::uint16_t port, int tampon_reception) {
    demarrer();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return -1;
    if (tampon_reception > 0) {
        ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&tampon_reception), sizeof tampon_reception);
    }
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) {
        ::closesocket(s);
        return -1;
    }
    return static_cast<int>(s);
}

std::optional<std::string> echanger(std::uint16_t port, const std::string& octets, bool fermer_ecriture,
                                    std::chrono::milliseconds delai) {
    const int fd = connecterBrut(port);
    if (fd < 0) return std::nullopt;
    const auto s = static_cast<SOCKET>(static_cast<unsigned>(fd));
    std::size_t envoye = 0;
    while (envoye < octets.size()) {
        const int n = ::send(s, octets.data() + envoye, static_cast<int>(octets.size() - envoye), 0);
        if (n <= 0) break;  // le serveur a pu fermer (en-tête trop grand)
        envoye += static_cast<std::size_t>(n);
    }
    if (fermer_ecriture) ::shutdown(s, SD_SEND);
    std::string recu;
    const auto fin = std::chrono::steady_clock::now() + delai;
    char tampon[65536];
    for (;;) {
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (reste.count() <= 0) break;
        WSAPOLLFD p{s, POLLRDNORM, 0};
        if (::WSAPoll(&p, 1, static_cast<INT>(reste.count())) <= 0) break;
        const int n = ::recv(s, tampon, sizeof tampon, 0);
        if (n <= 0) break;
        recu.append(tampon, static_cast<std::size_t>(n));
    }
    ::closesocket(s);
    return recu;
}

std::uint16_t portLibre(unsigned nombre) {
    std::mt19937 alea(std::random_device{}());
    std::uniform_int_distribution<int> tirage(20000, 60000);
    for (int essai = 0; essai < 1000; ++essai) {
        const auto debut = static_cast<std::uint16_t>(tirage(alea));
        bool libre = true;
        for (unsigned i = 0; i < nombre && libre; ++i) libre = portDisponible(static_cast<std::uint16_t>(debut + i));
        if (libre) return debut;
    }
    return 0;
}

}  // namespace kaloma::tests
