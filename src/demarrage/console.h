#pragma once
// Console sans fenêtre : une ligne JSON {"commande", "arguments"} en entrée, une ligne JSON en sortie
// ({"ok":true,"resultat":…} ou {"ok":false,"erreur":…}). Aucun affichage requis.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "registre_commandes.h"

namespace kaloma {

// Réponse (une ligne sans saut final) à une ligne d'entrée ; ne lève jamais.
std::string traiterLigneConsole(const RegistreCommandes& registre, std::string_view ligne);

// Lit jusqu'à la fin de l'entrée, répond ligne par ligne (vidée aussitôt), puis appelle `a_la_fin`.
void executerConsole(const RegistreCommandes& registre, std::istream& entree, std::ostream& sortie,
                     const std::function<void()>& a_la_fin = {});

}  // namespace kaloma
