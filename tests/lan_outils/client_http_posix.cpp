#include "client_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace kaloma::tests {

int connecterBrut(std::uint16_t port, int tampon_reception) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (tampon_reception > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &tampon_reception, sizeof tampon_reception);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

bool portDisponible(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::optional<std::string> echanger(std::uint16_t port, const std::string& octets, bool fermer_ecriture,
                                    std::chrono::milliseconds delai) {
    const int fd = connecterBrut(port);
    if (fd < 0) return std::nullopt;
    std::size_t envoye = 0;
    while (envoye < octets.size()) {
        const ssize_t n = ::send(fd, octets.data() + envoye, octets.size() - envoye, MSG_NOSIGNAL);
        if (n <= 0) break;  // le serveur a pu fermer (en-tête trop grand)
        envoye += static_cast<std::size_t>(n);
    }
    if (fermer_ecriture) ::shutdown(fd, SHUT_WR);
    std::string recu;
    const auto fin = std::chrono::steady_clock::now() + delai;
    char tampon[65536];
    for (;;) {
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (reste.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(reste.count())) <= 0) break;
        const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
        if (n <= 0) break;
        recu.append(tampon, static_cast<std::size_t>(n));
    }
    ::close(fd);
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
