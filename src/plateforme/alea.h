#pragma once
// Octets aléatoires de la source sûre du système (getrandom sous Linux, BCryptGenRandom sous Windows).

#include <cstddef>
#include <cstdint>

namespace kaloma {

// Faux si la source est indisponible : l'appelant ne doit alors rien émettre de prévisible.
bool remplirAleatoire(std::uint8_t* octets, std::size_t taille);

}  // namespace kaloma
