#pragma once
// Exécute un travail sur un fil auxiliaire de courte durée à la pile choisie, et l'attend.

#include <cstddef>
#include <functional>
#include <string>

namespace kaloma {

inline constexpr std::size_t PILE_FIL_CONFIGURATION = 8u * 1024u * 1024u;  // 8 Mio

// Renvoie un texte d'erreur vide si le fil a tourné et rendu la main ; le travail ne doit pas lever
// (une exception y est rattrapée et rapportée).
std::string executerSurFilAuxiliaire(std::size_t taille_pile, const std::function<void()>& travail);

}  // namespace kaloma
