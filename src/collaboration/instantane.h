#pragma once
#include "etat_wifi.h"

namespace kaloma {

// Applique un instantané poussé par le bureau, membre par membre ; les changements encore en file
// sont réappliqués sur les nouvelles tables. L'appelant tient le verrou.
// Rend les tables remplacées : l'appelant les libère après avoir rendu le verrou.
std::map<std::string, Json> appliquerInstantane(EtatWifi& etat, Json&& document);

// Révoque les sessions dont le compte manque ou n'est pas actif (l'appelant tient le verrou).
void reviserSessions(EtatWifi& etat);

// Première ligne de `table` dont l'`id` est ce texte, ou fin.
Json::array_t::iterator trouverParId(Json::array_t& table, std::string_view id);

}  // namespace kaloma
