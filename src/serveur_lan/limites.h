#pragma once
// Limites et délais du serveur du réseau local, en un seul endroit.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kaloma {

inline constexpr std::size_t TAILLE_MORCEAU_LECTURE = 4096;
// L'en-tête doit se terminer avant que le tampon dépasse cette taille.
inline constexpr std::size_t TAILLE_MAX_ENTETE = 65535;
inline constexpr std::uint64_t TAILLE_MAX_CORPS = 4194304;
inline constexpr int DELAI_SOCKET_SECONDES = 5;

inline constexpr std::chrono::milliseconds ATTENTE_SANS_CONNEXION{30};
inline constexpr std::chrono::milliseconds ATTENTE_APRES_ERREUR{60};

inline constexpr std::uint16_t PORT_PAR_DEFAUT = 47820;
// Le port demandé et les neuf suivants, jamais au-delà de 65 534.
inline constexpr unsigned NB_PORTS_ESSAYES = 10;

// Tête et corps d'une requête doivent arriver en entier dans ce délai, compté depuis l'acceptation :
// un client qui envoie un octet de temps en temps ne garde pas sa connexion.
inline constexpr std::chrono::seconds DELAI_RECEPTION_REQUETE{DELAI_SOCKET_SECONDES};
// Une écriture sans aucun progrès pendant ce délai ferme la connexion.
inline constexpr std::chrono::seconds DELAI_ECRITURE{DELAI_SOCKET_SECONDES};

// À partir de cette taille, un fichier servi part par le noyau (sendfile) plutôt que par une copie à chaque requête.
inline constexpr std::size_t TAILLE_MIN_ENVOI_NOYAU = 16384;

// Connexions ouvertes en même temps, toutes boucles confondues ; au-delà, les suivantes attendent dans la file du noyau.
inline constexpr std::size_t NB_MAX_CONNEXIONS = 512;
// Descripteurs laissés au reste du processus (fichiers du bureau, fenêtre) : au plus ceci, au plus la moitié de la limite.
inline constexpr std::size_t RESERVE_DESCRIPTEURS = 256;
// Boucles de connexions (une par cœur, bornée) et fils de calcul des requêtes d'API.
inline constexpr std::size_t NB_MAX_BOUCLES = 4;
inline constexpr std::size_t NB_FILS_CALCUL = 4;
// Connexions acceptées d'un coup par une boucle : peu, pour que les boucles libres prennent les suivantes.
inline constexpr std::size_t NB_ACCEPTATIONS_PAR_REVEIL = 4;

}  // namespace kaloma
