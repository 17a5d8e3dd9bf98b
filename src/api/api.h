#pragma once
#include "etat_wifi.h"
#include "routage.h"

namespace kaloma {

// Traite une requête d'API : calcule la réponse sous le verrou de l'état, le rend, puis la transmet.
// Ne lève jamais : un imprévu devient une réponse 500.
void traiterApi(ObjetsPartages& objets, RouteApi route, const Requete& requete, const Repondre& repondre);

}  // namespace kaloma
