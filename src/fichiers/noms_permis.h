#pragma once
// Ce que la page peut faire écrire puis ouvrir : seulement les types que l'application produit.
// Un script glissé dans la page ne doit jamais obtenir un fichier exécutable ouvert par le système.

#include <string>
#include <string_view>

namespace kaloma {

// Texte d'erreur français si ce nom (tel que la page l'envoie) ne peut être enregistré, ou ouvert après
// l'enregistrement quand `ouvrir_apres` ; vide si permis.
std::string refusNomFichier(std::string_view nom, bool ouvrir_apres);

}  // namespace kaloma
