#pragma once
#include "etat_wifi.h"

namespace kaloma {

inline constexpr std::uint64_t DUREE_SESSION_MS = 86'400'000;
inline constexpr std::uint64_t INACTIVITE_MAX_MS = 300'000;

// Millisecondes d'inactivité (0 si négatif ; dernière activité absente comptée 0).
std::uint64_t inactiviteMs(const Json& session, std::uint64_t maintenant);
bool estVivante(const Json& session, std::uint64_t maintenant);
std::vector<Json> sessionsVivantes(const EtatWifi& etat, std::uint64_t maintenant);

// Objet d'état du serveur et résultat du tirage (l'appelant tient le verrou).
Json statutServeur(const EtatWifi& etat, bool actif, std::uint64_t maintenant);
Json tirerMutations(EtatWifi& etat, std::uint64_t maintenant);

}  // namespace kaloma
