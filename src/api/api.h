#pragma once
#include "etat_wifi.h"
#include "routage.h"

namespace kaloma {

// Traite une requête d'API : prend le verrou de l'état, calcule la réponse et l'écrit avant de le rendre.
// Ne lève jamais : un imprévu devient une réponse 500.
void traiterApi(ObjetsPartages& objets, RouteApi route, const Requete& requete, const Repondre& repondre);

}  // namespace kaloma
