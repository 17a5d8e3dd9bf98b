#pragma once
// Client HTTP minimal pour les tests : vraies sockets sur la boucle locale.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kaloma::tests {

// Connexion TCP à la boucle locale, rien d'envoyé ; -1 si refusée. `tampon_reception` > 0 : SO_RCVBUF fixé avant la
// connexion (un petit tampon fait un lecteur lent).
int connecterBrut(std::uint16_t port, int tampon_reception = 0);

// Octets bruts sur une connexion de connecterBrut, mêmes appels sous Linux et sous Windows.
// Octets envoyés (sans SIGPIPE), -1 sur erreur.
long envoyerBrut(int fd, std::string_view octets);
// Octets reçus, 0 à la fermeture, -1 sur erreur ou délai de réception dépassé.
long recevoirBrut(int fd, char* tampon, std::size_t taille);
// Vrai si des octets (ou la fermeture) attendent d'être lus avant `delai`.
bool attendreLisibleBrut(int fd, std::chrono::milliseconds delai);
// Vrai si rien n'est à lire tout de suite et que la connexion est encore ouverte.
bool rienARecevoir(int fd);
// Délai au-delà duquel recevoirBrut rend -1.
void fixerDelaiReceptionBrut(int fd, std::chrono::milliseconds delai);
void fermerEcritureBrut(int fd);
void fermerBrut(int fd);
// Vrai si le port TCP peut être lié sur toutes les interfaces, comme le ferait le serveur.
bool portDisponible(std::uint16_t port);

// Envoie des octets bruts, ferme éventuellement le sens d'écriture, lit jusqu'à la fermeture.
// Rend ce qui a été reçu (vide : fermé sans réponse) ; rien si la connexion est refusée.
std::optional<std::string> echanger(std::uint16_t port, const std::string& octets, bool fermer_ecriture = false,
                                    std::chrono::milliseconds delai = std::chrono::seconds(10));

struct ReponseHttp {
    int statut = 0;
    std::string tete;
    std::string corps;
    nlohmann::json json() const;
};
ReponseHttp analyserReponse(const std::string& brute);

// Requête complète (Content-Length, Bearer si jeton non vide).
ReponseHttp requeter(std::uint16_t port, const std::string& methode, const std::string& cible, const std::string& corps = {},
                     const std::string& jeton = {});

// Port TCP libre sur la boucle locale au moment de l'appel ; avec `nombre`, début d'une plage libre.
std::uint16_t portLibre(unsigned nombre = 1);

}  // namespace kaloma::tests
