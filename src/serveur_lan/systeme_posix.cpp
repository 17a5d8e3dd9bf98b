/*
 * Linux implementations of the socket and process helpers. Each call is retried on EINTR, new
 * descriptors carry CLOEXEC, and sends use MSG_NOSIGNAL. Failures come back as an errno value,
 * -errno or -1, never as exceptions. Descripteur closes what it owns on destruction or
 * reassignment, which covers the early returns here. Non-blocking variants report a full or empty
 * socket as 0 or LECTURE_A_ATTENDRE, so the caller's loop can come back later.
 */
#include "systeme.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace kaloma {

void Descripteur::fermer() {
    if (fd_ >= 0) {
        // Pas de reprise sur EINTR : sous Linux le descripteur est déjà libéré.
        ::close(fd_);
        fd_ = -1;
    }
}

std::string messageErreurSysteme(int numero) {
    char tampon[256];
    // Variante GNU : rend un pointeur, pas forcément vers le tampon.
    const char* texte = ::strerror_r(numero, tampon, sizeof tampon);
    return texte;
}

ResultatEcoute ouvrirEcouteTcp(std::uint16_t port, bool boucle_locale) {
    ResultatEcoute r;
    Descripteur s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.valide()) {
        r.erreur = errno;
        return r;
    }
    // Relancer le serveur juste après un arrêt ne doit pas buter sur les connexions en TIME_WAIT.
    int un = 1;
    ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &un, sizeof un);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(boucle_locale ? INADDR_LOOPBACK : INADDR_ANY);
    adresse.sin_port = htons(port);
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
        ::listen(s.fd(), SOMAXCONN) != 0) {
        // errno is copied while s still holds the socket; the destructor of s closes it only after
        // this.
        r.erreur = errno;
        return r;
    }
    r.socket = std::move(s);
    return r;
}

ResultatPort lirePortLocal(int fd) {
    ResultatPort r;
    sockaddr_in adresse{};
    socklen_t taille = sizeof adresse;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
        r.erreur = errno;
    } else {
        // With port 0, this is where the port the system chose becomes known.
        r.port = ntohs(adresse.sin_port);
    }
    return r;
}

int rendreNonBloquant(int fd) {
    const int drapeaux = ::fcntl(fd, F_GETFL, 0);
    // The existing flags are read and kept; only O_NONBLOCK is added.
    if (drapeaux < 0 || ::fcntl(fd, F_SETFL, drapeaux | O_NONBLOCK) < 0) return errno;
    return 0;
}

bool fixerDelais(int fd, int secondes) {
    timeval delai{};
    delai.tv_sec = secondes;
    // The same delay applies to reads and writes. A blocked recv or send then fails after that
    // many seconds.
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai) == 0 &&
           ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &delai, sizeof delai) == 0;
}

int accepterConnexion(int ecoute) {
    for (;;) {
        // Sans SOCK_NONBLOCK : la connexion acceptée est bloquante (délais par socket).
        const int fd = ::accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return fd;
        if (errno != EINTR) return -errno;
    }
}

void attendreLisible(int fd, int ms) {
    // The poll result is ignored, since the call returns on readiness, timeout or signal alike.
    // The caller must still cope with an accept that finds nothing.
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, ms);
}

ssize_t lireSocket(int fd, char* tampon, std::size_t taille) {
    for (;;) {
        const ssize_t n = ::recv(fd, tampon, taille, 0);
        if (n >= 0) return n;
        if (errno != EINTR) return -1;
    }
}

bool envoyerTout(int fd, std::span<const std::string_view> morceaux) {
    std::vector<iovec> vecteurs;
    vecteurs.reserve(morceaux.size());
    for (const auto m : morceaux) {
        // Empty pieces are dropped so that they do not count against IOV_MAX.
        if (!m.empty()) vecteurs.push_back({const_cast<char*>(m.data()), m.size()});
    }
    std::size_t premier = 0;
    while (premier < vecteurs.size()) {
        msghdr message{};
        message.msg_iov = vecteurs.data() + premier;
        message.msg_iovlen = std::min<std::size_t>(vecteurs.size() - premier, IOV_MAX);
        const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Écriture partielle : avancer dans les vecteurs.
        auto reste = static_cast<std::size_t>(n);
        // For vectors of 10 and 20 bytes and n = 15, the first vector is dropped (reste 5). The
        // second then starts 5 bytes in and is 15 bytes long.
        while (premier < vecteurs.size() && reste >= vecteurs[premier].iov_len) {
            reste -= vecteurs[premier].iov_len;
            ++premier;
        }
        if (reste > 0) {
            vecteurs[premier].iov_base = static_cast<char*>(vecteurs[premier].iov_base) + reste;
            vecteurs[premier].iov_len -= reste;
        }
    }
    return true;
}

ssize_t lireSansAttendre(int fd, char* tampon, std::size_t taille) {
    for (;;) {
        const ssize_t n = ::recv(fd, tampon, taille, MSG_DONTWAIT);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? LECTURE_A_ATTENDRE : -1;
    }
}

int accepterConnexionNonBloquante(int ecoute, std::string* adresse) {
    for (;;) {
        sockaddr_in client{};
        socklen_t taille = sizeof client;
        const int fd = ::accept4(ecoute, reinterpret_cast<sockaddr*>(&client), &taille, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            if (adresse) {
                char texte[INET_ADDRSTRLEN] = {};
                // The text stays empty unless the peer is IPv4 and inet_ntop succeeds.
                const bool lue = client.sin_family == AF_INET && ::inet_ntop(AF_INET, &client.sin_addr, texte, sizeof texte);
                *adresse = lue ? texte : "";
            }
            return fd;
        }
        if (errno != EINTR) return -errno;
    }
}

ssize_t envoyerDepuis(int fd, std::span<const std::string_view> morceaux, std::size_t deja, bool suite) {
    std::vector<iovec> vecteurs;
    vecteurs.reserve(morceaux.size());
    for (const auto m : morceaux) {
        // Skips what was already sent across piece boundaries. For pieces of 100 and 50 bytes with
        // deja = 120, the first piece is skipped and the second starts at offset 20, 30 bytes
        // long. Empty pieces are always skipped.
        if (deja >= m.size()) {
            deja -= m.size();
            continue;
        }
        vecteurs.push_back({const_cast<char*>(m.data() + deja), m.size() - deja});
        deja = 0;
    }
    if (vecteurs.empty()) return 0;
    msghdr message{};
    message.msg_iov = vecteurs.data();
    message.msg_iovlen = std::min<std::size_t>(vecteurs.size(), IOV_MAX);
    for (;;) {
        // There is one sendmsg per call; the caller adds the returned count to deja and calls
        // again.
        const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT | (suite ? MSG_MORE : 0));
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

ssize_t envoyerFichierDepuis(int socket, int fd, std::size_t position, std::size_t reste) {
    if (reste == 0) return 0;
    // This is a local copy: the caller advances position by the returned count.
    auto decalage = static_cast<off_t>(position);
    for (;;) {
        const ssize_t n = ::sendfile(socket, fd, &decalage, reste);
        if (n > 0) return n;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        // 0 avec des octets restants : le fichier est plus court qu'annoncé, la réponse ne peut pas finir.
        return -1;
    }
}

std::string nomDuPoste() {
    char nom[256] = {};
    // The last byte starts zeroed and is never written, so the name stays terminated even if
    // gethostname truncates it.
    if (::gethostname(nom, sizeof nom - 1) != 0) return {};
    return nom;
}

void viderEntree(int fd) {
    char tampon[4096];
    // Reads at most 16 times 4096 bytes, and EINTR also uses up an attempt. It stops at end of
    // stream, on an empty socket or on error.
    for (int i = 0; i < 16; ++i) {
        const ssize_t n = ::recv(fd, tampon, sizeof tampon, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

std::uint32_t adresseLocaleVers(const char* ip, std::uint16_t port) {
    Descripteur s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!s.valide()) return 0;
    sockaddr_in locale{};
    locale.sin_family = AF_INET;
    // The socket is bound to any address and port 0 first. connect on UDP only picks the route and
    // sends nothing, and getsockname then reports the local address of that route.
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&locale), sizeof locale) != 0) return 0;
    sockaddr_in cible{};
    cible.sin_family = AF_INET;
    cible.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip, &cible.sin_addr) != 1) return 0;
    if (::connect(s.fd(), reinterpret_cast<sockaddr*>(&cible), sizeof cible) != 0) return 0;
    sockaddr_in lue{};
    socklen_t taille = sizeof lue;
    if (::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&lue), &taille) != 0 || lue.sin_family != AF_INET) return 0;
    return ntohl(lue.sin_addr.s_addr);
}

// Un eventfd : un seul descripteur, que chaque dépôt incrémente et que la boucle remet à zéro.
bool Reveil::ouvrir() {
    fd_ = Descripteur(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    return fd_.valide();
}

void Reveil::sonner() const {
    const std::uint64_t un = 1;
    // When the counter is full, the non-blocking write fails; that failure is ignored, because a
    // full counter already keeps the descriptor readable.
    [[maybe_unused]] const auto ecrit = ::write(fd_.fd(), &un, sizeof un);
}

void Reveil::vider() const {
    std::uint64_t compte = 0;
    // One read returns the counter and resets it to zero. On a counter that is already zero, the
    // read fails with EAGAIN, which is ignored.
    [[maybe_unused]] const auto lu = ::read(fd_.fd(), &compte, sizeof compte);
}

std::size_t releverLimiteDescripteurs() {
    rlimit limite{};
    if (::getrlimit(RLIMIT_NOFILE, &limite) != 0) return 0;
    if (limite.rlim_cur < limite.rlim_max) {
        rlimit relevee = limite;
        relevee.rlim_cur = limite.rlim_max;
        // A refused raise is not an error, since the current soft limit is returned either way.
        // The result is 0 only if the limits cannot be read.
        if (::setrlimit(RLIMIT_NOFILE, &relevee) == 0) limite = relevee;
    }
    return limiteDescripteurs();
}

std::size_t limiteDescripteurs() {
    rlimit limite{};
    // Returns 1024 when the limit cannot be read and 2^20 when it is unlimited, so callers always
    // get a finite number.
    if (::getrlimit(RLIMIT_NOFILE, &limite) != 0) return 1024;
    if (limite.rlim_cur == RLIM_INFINITY) return static_cast<std::size_t>(1) << 20;
    return static_cast<std::size_t>(limite.rlim_cur);
}

}  // namespace kaloma
