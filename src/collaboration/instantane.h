#pragma once
#include "etat_wifi.h"

namespace kaloma {

// Applique un instantané poussé par le bureau, membre par membre ; les changements encore en file
// sont réappliqués sur les nouvelles tables. L'appelant tient le verrou.
void appliquerInstantane(EtatWifi& etat, Json&& document);

// Première ligne de `table` dont l'`id` est ce texte, ou fin.
Json::array_t::iterator trouverParId(Json::array_t& table, std::string_view id);

}  // namespace kaloma
