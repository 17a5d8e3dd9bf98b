/*
 * POSIX versions of the raw socket calls: IPv4 TCP to the loopback address, with file descriptors
 * passed around as int. Each function wraps one system call and keeps its return convention, so
 * callers treat -1 as failure on both platforms.
 */
#include "client_http.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Appels des sockets du client de test, sous Linux.

namespace kaloma::tests {

int connecterBrut(std::uint16_t port, int tampon_reception) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The receive buffer is set before connect, as the header requires.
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

// MSG_NOSIGNAL makes a write to a closed peer return -1 (EPIPE) instead of raising SIGPIPE in the
// test process.
long envoyerBrut(int fd, std::string_view octets) { return ::send(fd, octets.data(), octets.size(), MSG_NOSIGNAL); }

long recevoirBrut(int fd, char* tampon, std::size_t taille) { return ::recv(fd, tampon, taille, 0); }

bool attendreLisibleBrut(int fd, std::chrono::milliseconds delai) {
    pollfd p{fd, POLLIN, 0};
    // poll counts data, end of stream and error events as ready; a timeout (0) or a failure (-1)
    // both give false.
    return ::poll(&p, 1, static_cast<int>(delai.count())) > 0;
}

bool rienARecevoir(int fd) {
    char octet = 0;
    // Peeking at one byte without blocking returns 0 on close and 1 when data is waiting; only -1
    // with EAGAIN/EWOULDBLOCK means open and empty.
    return ::recv(fd, &octet, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

void fixerDelaiReceptionBrut(int fd, std::chrono::milliseconds delai) {
    timeval attente{};
    // For example 1500 ms gives tv_sec 1 and tv_usec 500000.
    attente.tv_sec = static_cast<time_t>(delai.count() / 1000);
    attente.tv_usec = static_cast<suseconds_t>((delai.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &attente, sizeof attente);
}

void fermerEcritureBrut(int fd) { ::shutdown(fd, SHUT_WR); }

void fermerBrut(int fd) { ::close(fd); }

bool portDisponible(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_ANY);
    // The probe socket is closed right away, so the answer holds only at the moment of the call.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
    ::close(fd);
    return ok;
}

}  // namespace kaloma::tests
