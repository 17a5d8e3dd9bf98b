#pragma once
// Appels système des sockets, enveloppés une seule fois : reprise sur EINTR, fermeture à l'exec,
// pas de SIGPIPE, erreurs rendues comme valeurs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kaloma {

// Descripteur possédé, fermé à la destruction.
class Descripteur {
public:
    Descripteur() = default;
    explicit Descripteur(int fd) : fd_(fd) {}
    Descripteur(Descripteur&& autre) noexcept : fd_(autre.fd_) { autre.fd_ = -1; }
    Descripteur& operator=(Descripteur&& autre) noexcept;
    Descripteur(const Descripteur&) = delete;
    Descripteur& operator=(const Descripteur&) = delete;
    ~Descripteur() { fermer(); }

    int fd() const { return fd_; }
    bool valide() const { return fd_ >= 0; }
    void fermer();

private:
    int fd_ = -1;
};

inline Descripteur& Descripteur::operator=(Descripteur&& autre) noexcept {
    if (this != &autre) {
        fermer();
        fd_ = autre.fd_;
        autre.fd_ = -1;
    }
    return *this;
}

std::string messageErreurSysteme(int numero);

// Socket TCP à l'écoute sur 0.0.0.0:port (127.0.0.1:port si `boucle_locale`) ; numéro d'erreur en cas d'échec.
struct ResultatEcoute {
    Descripteur socket;
    int erreur = 0;
};
ResultatEcoute ouvrirEcouteTcp(std::uint16_t port, bool boucle_locale = false);

// Port local effectivement lié ; numéro d'erreur en cas d'échec.
struct ResultatPort {
    std::uint16_t port = 0;
    int erreur = 0;
};
ResultatPort lirePortLocal(int fd);

int rendreNonBloquant(int fd);  // 0 ou numéro d'erreur
bool fixerDelais(int fd, int secondes);

// Connexion acceptée (bloquante, fermée à l'exec) ; sinon -errno.
int accepterConnexion(int ecoute);
// Attend au plus `ms` millisecondes qu'une connexion soit prête.
void attendreLisible(int fd, int ms);

// Octets lus, 0 à la fin du flux, -1 sur erreur ou délai dépassé.
ssize_t lireSocket(int fd, char* tampon, std::size_t taille);
// Envoie tous les morceaux ; faux dès qu'une écriture échoue.
bool envoyerTout(int fd, std::span<const std::string_view> morceaux);

// Lecture d'une socket non bloquante : octets lus, 0 à la fin du flux, LECTURE_A_ATTENDRE si rien n'est
// encore arrivé, -1 sur erreur.
inline constexpr ssize_t LECTURE_A_ATTENDRE = -2;
ssize_t lireSansAttendre(int fd, char* tampon, std::size_t taille);

// Connexion acceptée en mode non bloquant (fermée à l'exec) ; sinon -errno.
// `adresse`, si donnée, reçoit l'adresse IPv4 du client en texte (vide si inconnue).
int accepterConnexionNonBloquante(int ecoute, std::string* adresse = nullptr);
// Envoie ce que la socket non bloquante accepte à partir de l'octet `deja` de la suite des morceaux.
// Octets envoyés (0 si la socket est pleine), -1 sur erreur. `suite` : d'autres octets suivent aussitôt (MSG_MORE).
ssize_t envoyerDepuis(int fd, std::span<const std::string_view> morceaux, std::size_t deja, bool suite = false);
// Envoie par sendfile ce que la socket accepte de `reste` octets du fichier `fd` à partir de `position`.
// Octets envoyés (0 si la socket est pleine), -1 sur erreur.
ssize_t envoyerFichierDepuis(int socket, int fd, std::size_t position, std::size_t reste);
// Vide sans attendre ce qui reste à lire, pour que la fermeture n'envoie pas de RST avant la réponse.
void viderEntree(int fd);

// Adresse IPv4 locale (ordre de l'hôte) de la route vers `ip:port`, trouvée en connectant une socket UDP :
// rien n'est envoyé. 0 si aucune route.
std::uint32_t adresseLocaleVers(const char* ip, std::uint16_t port);

// Réveil d'une boucle par un autre fil : un descripteur que la boucle attend avec ses sockets.
class Reveil {
public:
    bool ouvrir();  // faux si le système le refuse
    void sonner() const;  // depuis n'importe quel fil
    void vider() const;
    int fd() const { return fd_.fd(); }

private:
    Descripteur fd_;
};

// Nom du poste sur le réseau (nom d'hôte du système), vide si inconnu.
std::string nomDuPoste();

// Monte la limite souple des descripteurs ouverts jusqu'à la limite dure ; la limite souple ensuite.
std::size_t releverLimiteDescripteurs();
std::size_t limiteDescripteurs();

}  // namespace kaloma
