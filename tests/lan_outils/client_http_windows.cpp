/*
 * Winsock versions of the same raw socket calls. demarrer runs WSAStartup before the first socket
 * is created. SOCKET handles are stored in the shared int interface and turned back into SOCKET by
 * versSocket. Byte counts are limited to int for send and recv, and SOCKET_ERROR is mapped to -1
 * so callers see the same results as on POSIX.
 */
#include "client_http.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>

// Appels des sockets du client de test, sur Winsock.

namespace kaloma::tests {

namespace {

void demarrer() {
    // call_once runs startup a single time, even when several threads call it at once.
    static std::once_flag une_fois;
    std::call_once(une_fois, [] {
        WSADATA donnees{};
        ::WSAStartup(MAKEWORD(2, 2), &donnees);
    });
}

// Going through unsigned zero-extends the int back to the wider SOCKET type instead of
// sign-extending it.
SOCKET versSocket(int fd) { return static_cast<SOCKET>(static_cast<unsigned>(fd)); }

// send and recv take int lengths; sizes are capped at 1073741824 (2^30), and callers such as
// echanger loop to handle the rest.
int enOctets(std::size_t taille) { return static_cast<int>(std::min<std::size_t>(taille, 1u << 30)); }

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

long envoyerBrut(int fd, std::string_view octets) {
    const int n = ::send(versSocket(fd), octets.data(), enOctets(octets.size()), 0);
    return n == SOCKET_ERROR ? -1 : n;
}

long recevoirBrut(int fd, char* tampon, std::size_t taille) {
    const int n = ::recv(versSocket(fd), tampon, enOctets(taille), 0);
    return n == SOCKET_ERROR ? -1 : n;
}

bool attendreLisibleBrut(int fd, std::chrono::milliseconds delai) {
    // POLLRDNORM reports normal data and also a graceful close.
    WSAPOLLFD p{versSocket(fd), POLLRDNORM, 0};
    return ::WSAPoll(&p, 1, static_cast<INT>(delai.count())) > 0;
}

bool rienARecevoir(int fd) {
    // Ni octet ni fermeture signalés sans attendre.
    WSAPOLLFD p{versSocket(fd), POLLRDNORM, 0};
    // A zero timeout checks once: 0 events means no data and no close are pending. This uses no
    // peek, unlike the POSIX version.
    return ::WSAPoll(&p, 1, 0) == 0;
}

void fixerDelaiReceptionBrut(int fd, std::chrono::milliseconds delai) {
    // Winsock's SO_RCVTIMEO takes a DWORD in milliseconds, not a timeval.
    const DWORD ms = static_cast<DWORD>(delai.count());
    ::setsockopt(versSocket(fd), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

// SD_SEND closes only the sending side, so the reply can still be read.
void fermerEcritureBrut(int fd) { ::shutdown(versSocket(fd), SD_SEND); }

void fermerBrut(int fd) { ::closesocket(versSocket(fd)); }

bool portDisponible(std::uint16_t port) {
    demarrer();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    // Comme le serveur : usage exclusif, sinon un port tenu par un autre paraîtrait libre.
    BOOL un = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&un), sizeof un);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_ANY);
    // The bind uses all interfaces, like the server, with the exclusive-use flag set above.
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
    ::closesocket(s);
    return ok;
}

}  // namespace kaloma::tests
