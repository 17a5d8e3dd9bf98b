#include "contenu_noyau.h"

namespace kaloma {

// Pas de memfd sous Windows : les gros fichiers passent par l'écriture ordinaire de la boucle.
std::shared_ptr<const ContenuNoyau> ContenuNoyau::creer(Morceau) { return nullptr; }

}  // namespace kaloma
