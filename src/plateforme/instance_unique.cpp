/*
 * Keeps one running instance per data folder: an exclusive flock on a lock file there decides
 * which instance is first. The first instance then serves a Unix socket in the same folder through
 * GIO, and a later one connects, sends DEMANDE and waits for ok. acquerir comes before ecouter.
 * The destructor removes the socket file before closing the descriptor, which frees the lock.
 */
#include "instance_unique.h"

#include "fichier_entier.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kaloma {

namespace {

constexpr const char* NOM_VERROU = "instance.lock";
constexpr const char* NOM_PRISE = "instance.sock";
constexpr const char* DEMANDE = "montrer\n";

// The GNU strerror_r returns a pointer that may or may not be tampon, so it is copied into the
// string before tampon goes away.
std::string messageSysteme(int code) {
    char tampon[256];
    return ::strerror_r(code, tampon, sizeof tampon);
}

// Demande à l'instance ouverte de se montrer ; vrai si elle a répondu.
bool demanderAffichage(const std::filesystem::path& prise) {
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const std::string chemin = prise.string();
    // sun_path must also hold the terminating zero, so a path that does not fit counts as no
    // reply.
    if (chemin.size() >= sizeof adresse.sun_path) return false;
    std::memcpy(adresse.sun_path, chemin.c_str(), chemin.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Two-second timeouts keep a frozen first instance from hanging this one.
    timeval delai{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &delai, sizeof delai);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0 &&
              ::send(fd, DEMANDE, std::strlen(DEMANDE), MSG_NOSIGNAL) == static_cast<ssize_t>(std::strlen(DEMANDE));
    char reponse[4] = {};
    // A short read, a timeout or any other reply yields false, which acquerir reports as
    // AutreOuverte.
    ok = ok && ::recv(fd, reponse, 2, 0) == 2 && std::string_view(reponse, 2) == "ok";
    ::close(fd);
    return ok;
}

}  // namespace

InstanceUnique::InstanceUnique(std::filesystem::path dossier) : dossier_(std::move(dossier)) {}

InstanceUnique::~InstanceUnique() {
    if (service_ != nullptr) {
        g_socket_service_stop(service_);
        g_socket_listener_close(G_SOCKET_LISTENER(service_));
        g_object_unref(service_);
        std::error_code e;
        std::filesystem::remove(dossier_ / NOM_PRISE, e);
    }
    if (descripteur_ >= 0) ::close(descripteur_);  // libère le verrou
}

InstanceUnique::Etat InstanceUnique::acquerir() {
    // Le dossier des données de la fenêtre (les fiches) : pour l'utilisateur seul.
    if (const std::string e = creerDossiersPrives(dossier_); !e.empty()) {
        erreur_ = "dossier de données " + dossier_.string() + " impossible à créer : " + e;
        return Etat::Erreur;
    }
    // Applied even when the folder already existed, because creerDossiersPrives only sets the mode
    // on folders it creates.
    restreindreDossier(dossier_);
    // Fermé à l'exécution d'un autre programme : un xdg-open lancé ne doit pas garder le verrou.
    descripteur_ = ::open((dossier_ / NOM_VERROU).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descripteur_ < 0) {
        erreur_ = "verrou " + (dossier_ / NOM_VERROU).string() + " impossible : " + messageSysteme(errno);
        return Etat::Erreur;
    }
    // Non-blocking exclusive lock: EINTR retries, EWOULDBLOCK means another process holds it, and
    // anything else is an error. Each failure closes the descriptor and resets it to -1 so the
    // destructor does not close it twice.
    while (::flock(descripteur_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int code = errno;
        ::close(descripteur_);
        descripteur_ = -1;
        if (code != EWOULDBLOCK) {
            erreur_ = "verrou " + (dossier_ / NOM_VERROU).string() + " impossible : " + messageSysteme(code);
            return Etat::Erreur;
        }
        return demanderAffichage(dossier_ / NOM_PRISE) ? Etat::AutreRamenee : Etat::AutreOuverte;
    }
    return Etat::Acquise;
}

void InstanceUnique::ecouter(std::function<void()> ramener) {
    ramener_ = std::move(ramener);
    const auto chemin = dossier_ / NOM_PRISE;
    std::error_code e;
    std::filesystem::remove(chemin, e);  // prise laissée par une instance arrêtée brutalement
    GSocketAddress* adresse = g_unix_socket_address_new(chemin.c_str());
    service_ = g_socket_service_new();
    GError* erreur = nullptr;
    // Sans prise (chemin trop long…), une seconde instance se contentera du message.
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_), adresse, G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &erreur)) {
        g_warning("Prise d'instance indisponible : %s", erreur->message);
        g_clear_error(&erreur);
    }
    g_object_unref(adresse);
    // this is the callback's data, so the object must outlive the service, which the destructor
    // stops first. The service starts even if adding the address failed, and then it gets no
    // connections.
    g_signal_connect(service_, "incoming", G_CALLBACK(surConnexion), this);
    g_socket_service_start(service_);
}

// Called for each incoming connection with a single read. An exact match of DEMANDE calls ramener_
// if set and answers ok, and anything else just closes the connection. Returning TRUE marks the
// connection as handled.
gboolean InstanceUnique::surConnexion(GSocketService*, GSocketConnection* connexion, GObject*, gpointer moi) {
    auto* instance = static_cast<InstanceUnique*>(moi);
    GInputStream* entree = g_io_stream_get_input_stream(G_IO_STREAM(connexion));
    GOutputStream* sortie = g_io_stream_get_output_stream(G_IO_STREAM(connexion));
    g_socket_set_timeout(g_socket_connection_get_socket(connexion), 2);  // jamais bloqué par un client muet
    char tampon[16] = {};
    // Lecture courte : la demande tient en quelques octets, envoyés d'un coup.
    const gssize lus = g_input_stream_read(entree, tampon, sizeof tampon - 1, nullptr, nullptr);
    if (lus > 0 && std::string_view(tampon, static_cast<std::size_t>(lus)) == DEMANDE) {
        if (instance->ramener_) instance->ramener_();
        g_output_stream_write_all(sortie, "ok", 2, nullptr, nullptr, nullptr);
    }
    g_io_stream_close(G_IO_STREAM(connexion), nullptr, nullptr);
    return TRUE;
}

}  // namespace kaloma
