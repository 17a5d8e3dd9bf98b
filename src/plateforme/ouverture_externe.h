#pragma once
// Ouvre un fichier ou un lien avec l'application par défaut du système (xdg-open trouvé dans le PATH).
// La cible est un seul argument d'un vecteur d'arguments : jamais d'interpréteur de commandes.
// On n'attend pas le programme lancé, et il ne reste aucun processus zombie.

#include <string>

namespace kaloma {

// Texte d'erreur du système si le programme n'a pas pu être lancé, vide sinon.
std::string ouvrirAvecApplicationParDefaut(const std::string& cible);

}  // namespace kaloma
