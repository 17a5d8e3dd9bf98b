/*
 * Implements the server's socket layer on Winsock. Sockets are created non-inheritable, passed
 * around as int descriptors through versSocket and versDescripteur, and closed through
 * Descripteur. demarrerWinsock runs WSAStartup once per process, and the paths that create sockets
 * call it first. Two I/O styles coexist: blocking calls that use per-socket timeouts
 * (accepterConnexion, lireSocket, envoyerTout), and non-blocking calls that report would-block to
 * a poll loop (accepterConnexionNonBloquante, lireSansAttendre, envoyerDepuis). Reveil is a
 * loopback UDP socket connected to itself, so a byte sent on it wakes a WSAPoll wait.
 */
#include "systeme.h"

#include "utf16.h"
#include "systeme_windows.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

namespace kaloma {

namespace {

// Une nouvelle socket n'est jamais héritée par un processus lancé (équivalent de la fermeture à l'exec).
SOCKET nouvelleSocket(int type, int protocole) {
    // If Winsock could not start, no socket is created and INVALID_SOCKET is returned, so the
    // caller reads the error through WSAGetLastError like any other creation failure.
    if (!demarrerWinsock()) return INVALID_SOCKET;
    return ::WSASocketW(AF_INET, type, protocole, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

// Returns 0 on success, otherwise the Winsock error code itself rather than SOCKET_ERROR.
int bloquer(SOCKET s, bool non_bloquant) {
    u_long mode = non_bloquant ? 1 : 0;
    return ::ioctlsocket(s, FIONBIO, &mode) == 0 ? 0 : ::WSAGetLastError();
}

// Builds the WSABUF list for the bytes still unsent by skipping `deja` bytes across piece
// boundaries. Example: with pieces of 5 and 10 bytes and deja = 7, the first piece is skipped
// whole (deja becomes 2) and one 8-byte buffer starts at offset 2 of the second piece. Empty
// pieces are always skipped, and if deja covers everything the vector is empty.
std::vector<WSABUF> tampons(std::span<const std::string_view> morceaux, std::size_t deja) {
    std::vector<WSABUF> t;
    t.reserve(morceaux.size());
    for (const auto m : morceaux) {
        if (deja >= m.size()) {
            deja -= m.size();
            continue;
        }
        // Un WSABUF porte au plus 4 Gio ; nos réponses restent bien en deçà.
        t.push_back({static_cast<ULONG>(m.size() - deja), const_cast<char*>(m.data() + deja)});
        // Only the first partly sent piece is offset; every later piece is taken whole.
        deja = 0;
    }
    return t;
}

}  // namespace

// call_once makes sure WSAStartup 2.2 runs a single time even when several threads call first at
// once. The result is cached, so a failed start is never retried.
bool demarrerWinsock() {
    static std::once_flag une_fois;
    static bool pret = false;
    std::call_once(une_fois, [] {
        WSADATA donnees{};
        pret = ::WSAStartup(MAKEWORD(2, 2), &donnees) == 0;
    });
    return pret;
}

// A negative fd_ means empty. Resetting it to -1 makes a second call do nothing.
void Descripteur::fermer() {
    if (fd_ >= 0) {
        ::closesocket(versSocket(fd_));
        fd_ = -1;
    }
}

std::string messageErreurSysteme(int numero) { return messageErreurWindows(static_cast<DWORD>(numero)); }

// On failure r.erreur holds the Winsock code and r.socket is never assigned. On success the owned
// socket is moved into the result.
ResultatEcoute ouvrirEcouteTcp(std::uint16_t port, bool boucle_locale) {
    ResultatEcoute r;
    const SOCKET brute = nouvelleSocket(SOCK_STREAM, IPPROTO_TCP);
    if (brute == INVALID_SOCKET) {
        r.erreur = ::WSAGetLastError();
        return r;
    }
    Descripteur s(versDescripteur(brute));
    // Sous Windows, SO_REUSEADDR laisserait un autre programme prendre le même port :
    // l'usage exclusif est la forme sûre (et la relance après arrêt n'y bute pas).
    BOOL un = TRUE;
    ::setsockopt(brute, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&un), sizeof un);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    // Loopback accepts only local clients, while INADDR_ANY accepts every interface. Port 0 lets
    // the system choose, and lirePortLocal can then report the chosen port.
    adresse.sin_addr.s_addr = htonl(boucle_locale ? INADDR_LOOPBACK : INADDR_ANY);
    adresse.sin_port = htons(port);
    // Because of short-circuit evaluation, listen runs only if bind succeeded, and the error read
    // afterwards comes from whichever call failed.
    if (::bind(brute, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(brute, SOMAXCONN) != 0) {
        r.erreur = ::WSAGetLastError();
        return r;
    }
    r.socket = std::move(s);
    return r;
}

// On failure r.port keeps its initial value and r.erreur holds the Winsock code.
ResultatPort lirePortLocal(int fd) {
    ResultatPort r;
    sockaddr_in adresse{};
    int taille = sizeof adresse;
    if (::getsockname(versSocket(fd), reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
        r.erreur = ::WSAGetLastError();
    } else {
        r.port = ntohs(adresse.sin_port);
    }
    return r;
}

int rendreNonBloquant(int fd) { return bloquer(versSocket(fd), true); }

// Applies the same receive and send timeout in milliseconds, so 30 seconds becomes 30000. True
// requires both calls to succeed, and the second is not tried if the first fails.
bool fixerDelais(int fd, int secondes) {
    const DWORD ms = static_cast<DWORD>(secondes) * 1000;
    const SOCKET s = versSocket(fd);
    return ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms) == 0 &&
           ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms) == 0;
}

// Blocking accept. It returns a descriptor, or the negated Winsock code so callers only need to
// test for a negative result.
int accepterConnexion(int ecoute) {
    const SOCKET s = ::accept(versSocket(ecoute), nullptr, nullptr);
    if (s == INVALID_SOCKET) return -::WSAGetLastError();
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    // La socket acceptée hérite du mode de l'écoute : elle est remise en mode bloquant (délais par socket).
    bloquer(s, false);
    return versDescripteur(s);
}

// Waits up to ms milliseconds for readable data. The poll outcome is discarded, so callers learn
// what happened only from the read that follows.
void attendreLisible(int fd, int ms) {
    WSAPOLLFD p{versSocket(fd), POLLRDNORM, 0};
    ::WSAPoll(&p, 1, ms);
}

ssize_t lireSocket(int fd, char* tampon, std::size_t taille) {
    // The length is capped at 2^30 bytes so the size_t fits recv's int parameter; a larger buffer
    // just gets a shorter read. Returns 0 when the peer closed and -1 on error.
    const int n = ::recv(versSocket(fd), tampon, static_cast<int>(std::min<std::size_t>(taille, 1u << 30)), 0);
    return n == SOCKET_ERROR ? -1 : n;
}

// Repeats WSASend until the total of all pieces is sent, rebuilding the buffer list from the
// running count because a send may take only part. Any error returns false; on a socket with a
// send timeout, that includes a timeout.
bool envoyerTout(int fd, std::span<const std::string_view> morceaux) {
    std::size_t total = 0;
    for (const auto m : morceaux) total += m.size();
    std::size_t envoye = 0;
    while (envoye < total) {
        auto t = tampons(morceaux, envoye);
        DWORD n = 0;
        if (::WSASend(versSocket(fd), t.data(), static_cast<DWORD>(t.size()), &n, 0, nullptr, nullptr) != 0) return false;
        envoye += n;
    }
    return true;
}

// Returns the bytes read, 0 on an orderly close, LECTURE_A_ATTENDRE when nothing is available yet,
// or -1 on any other error.
ssize_t lireSansAttendre(int fd, char* tampon, std::size_t taille) {
    const int n = ::recv(versSocket(fd), tampon, static_cast<int>(std::min<std::size_t>(taille, 1u << 30)), 0);
    if (n != SOCKET_ERROR) return n;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? LECTURE_A_ATTENDRE : -1;
}

// Would-block is mapped to -EAGAIN so callers can compare against it; other failures return the
// negated Winsock code. When adresse is given, it receives the peer's dotted IPv4 text, or an
// empty string if that cannot be formatted.
int accepterConnexionNonBloquante(int ecoute, std::string* adresse) {
    sockaddr_in client{};
    int taille = sizeof client;
    const SOCKET s = ::accept(versSocket(ecoute), reinterpret_cast<sockaddr*>(&client), &taille);
    if (s == INVALID_SOCKET) {
        const int e = ::WSAGetLastError();
        return e == WSAEWOULDBLOCK ? -EAGAIN : -e;
    }
    if (adresse) {
        char texte[INET_ADDRSTRLEN] = {};
        const bool lue = client.sin_family == AF_INET && ::inet_ntop(AF_INET, &client.sin_addr, texte, sizeof texte);
        *adresse = lue ? texte : "";
    }
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    // Unlike accepterConnexion, this path keeps the accepted socket non-blocking for the poll
    // loop.
    bloquer(s, true);
    return versDescripteur(s);
}

// Makes a single send attempt starting at offset deja. It returns the bytes sent, 0 when nothing
// is left or the socket would block, and -1 on error; the caller adds the result to deja before
// the next call. The trailing bool is ignored here.
ssize_t envoyerDepuis(int fd, std::span<const std::string_view> morceaux, std::size_t deja, bool) {
    auto t = tampons(morceaux, deja);
    if (t.empty()) return 0;
    DWORD n = 0;
    if (::WSASend(versSocket(fd), t.data(), static_cast<DWORD>(t.size()), &n, 0, nullptr, nullptr) != 0) {
        return ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
    }
    return static_cast<ssize_t>(n);
}

// Pas de copie du noyau sous Windows (aucun contenu n'en a) : jamais appelé.
ssize_t envoyerFichierDepuis(int, int, std::size_t, std::size_t) { return -1; }

// Discards pending input: switches the socket to non-blocking, then reads at most 16 × 4096 = 64
// KiB, stopping at the first read that returns nothing, closes or would block.
void viderEntree(int fd) {
    const SOCKET s = versSocket(fd);
    bloquer(s, true);
    char tampon[4096];
    for (int i = 0; i < 16; ++i) {
        if (::recv(s, tampon, sizeof tampon, 0) <= 0) return;
    }
}

// Finds the local IPv4 address the system would use to reach ip:port. Connecting a UDP socket
// sends nothing but selects a route, and getsockname then reveals the source address. Returns it
// in host byte order, or 0 on any failure, including an ip that does not parse.
std::uint32_t adresseLocaleVers(const char* ip, std::uint16_t port) {
    if (!demarrerWinsock()) return 0;
    Descripteur s(versDescripteur(::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT)));
    if (!s.valide()) return 0;
    const SOCKET brute = versSocket(s.fd());
    sockaddr_in locale{};
    locale.sin_family = AF_INET;
    if (::bind(brute, reinterpret_cast<sockaddr*>(&locale), sizeof locale) != 0) return 0;
    sockaddr_in cible{};
    cible.sin_family = AF_INET;
    cible.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip, &cible.sin_addr) != 1) return 0;
    if (::connect(brute, reinterpret_cast<sockaddr*>(&cible), sizeof cible) != 0) return 0;
    sockaddr_in lue{};
    int taille = sizeof lue;
    if (::getsockname(brute, reinterpret_cast<sockaddr*>(&lue), &taille) != 0 || lue.sin_family != AF_INET) return 0;
    return ntohl(lue.sin_addr.s_addr);
}

// Une socket UDP reliée à elle-même sur la boucle locale : WSAPoll n'attend que des sockets.
bool Reveil::ouvrir() {
    if (!demarrerWinsock()) return false;
    fd_ = Descripteur(versDescripteur(::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT)));
    if (!fd_.valide()) return false;
    const SOCKET s = versSocket(fd_.fd());
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int taille = sizeof adresse;
    // Binds to loopback on port 0, reads back the assigned port, then connects to that same
    // address, so a datagram sent on this socket is received by it.
    if (::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) {
        return false;
    }
    // Non-blocking mode lets vider drain with recv until nothing is left instead of waiting.
    return bloquer(s, true) == 0;
}

// Sends one byte to itself to make the socket readable and wake a WSAPoll wait. Send errors are
// ignored.
void Reveil::sonner() const {
    const char un = 1;
    ::send(versSocket(fd_.fd()), &un, 1, 0);
}

// Reads and discards datagrams, 64 bytes at most each, until recv stops returning data, which on
// this non-blocking socket means the queue is empty.
void Reveil::vider() const {
    char tampon[64];
    while (::recv(versSocket(fd_.fd()), tampon, sizeof tampon, 0) > 0) {
    }
}

// Winsock ne compte pas les sockets dans une limite de descripteurs : seul notre plafond s'applique.
std::size_t releverLimiteDescripteurs() { return limiteDescripteurs(); }
// Fixed ceiling of 1 << 16 = 65536 descriptors.
std::size_t limiteDescripteurs() { return static_cast<std::size_t>(1) << 16; }

// Returns the DNS host name, or an empty string if the call fails, for example when the name does
// not fit the 256-byte buffer. On success taille holds the length without the terminator.
std::string nomDuPoste() {
    char nom[256] = {};
    DWORD taille = sizeof nom;
    if (!::GetComputerNameExA(ComputerNameDnsHostname, nom, &taille)) return {};
    return std::string(nom, taille);
}

}  // namespace kaloma
