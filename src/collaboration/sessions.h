#pragma once
#include "etat_wifi.h"

namespace kaloma {

inline constexpr std::uint64_t DUREE_SESSION_MS = 86'400'000;
inline constexpr std::uint64_t INACTIVITE_MAX_MS = 300'000;
// Sessions vivantes d'un même compte : au-delà, la plus ancienne se ferme.
inline constexpr std::size_t SESSIONS_MAX_PAR_COMPTE = 10;
// Marque d'une session fermée pour faire place à une plus récente du même compte.
inline constexpr const char* FIN_REMPLACEE = "remplacee";

// Millisecondes d'inactivité (0 si négatif ; dernière activité absente comptée 0).
std::uint64_t inactiviteMs(const Json& session, std::uint64_t maintenant);
bool estVivante(const Json& session, std::uint64_t maintenant);
// Ferme les sessions vivantes de ce compte au-delà du plafond (les plus anciennes d'abord) et oublie ses
// sessions finies au-delà du même nombre : mille connexions ne font ni mille sessions ni un gros fichier.
void plafonnerSessions(EtatWifi& etat, const std::string& compte_id, std::uint64_t maintenant);
std::vector<Json> sessionsVivantes(const EtatWifi& etat, std::uint64_t maintenant);

// Comptes que trop d'essais faux retiennent pour tout le monde : [{"identifiant", "attente_ms"}].
Json essaisRefuses(const EtatWifi& etat);
// Objet d'état du serveur et résultat du tirage (l'appelant tient le verrou).
Json statutServeur(const EtatWifi& etat, bool actif, std::uint64_t maintenant);
Json tirerMutations(EtatWifi& etat, std::uint64_t maintenant);

}  // namespace kaloma
