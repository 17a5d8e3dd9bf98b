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

// Une rafale de connexions ne crée pas de fils sans limite : au plus ce nombre de fils de service,
// les connexions en trop attendent dans une file bornée (puis dans la file d'attente du noyau).
inline constexpr std::size_t NB_MAX_FILS_SERVICE = 64;
inline constexpr std::size_t TAILLE_MAX_FILE_CONNEXIONS = 4096;

}  // namespace kaloma
