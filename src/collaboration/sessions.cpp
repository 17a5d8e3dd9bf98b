#include "sessions.h"

#include "lecture_json.h"

namespace kaloma {

std::uint64_t inactiviteMs(const Json& session, std::uint64_t maintenant) {
    const std::uint64_t derniere = membreEntierNonSigne(session, "derniere_activite_ms").value_or(0);
    return maintenant > derniere ? maintenant - derniere : 0;
}

bool estVivante(const Json& session, std::uint64_t maintenant) {
    if (estVrai(session, "revoquee")) return false;
    const auto expire = membreEntierNonSigne(session, "expire_le_ms");
    return expire && *expire > maintenant && inactiviteMs(session, maintenant) <= INACTIVITE_MAX_MS;
}

std::vector<Json> sessionsVivantes(const EtatWifi& etat, std::uint64_t maintenant) {
    std::vector<Json> vivantes;
    for (const Json& s : etat.sessions) {
        if (estVivante(s, maintenant)) vivantes.push_back(s);
    }
    return vivantes;
}

Json statutServeur(const EtatWifi& etat, bool actif, std::uint64_t maintenant) {
    return Json{
        {"actif", actif},
        {"ip", etat.ip},
        {"port", etat.port},
        {"url_base", actif ? "http://" + etat.ip + ":" + std::to_string(etat.port) : std::string()},
        {"sessions", sessionsVivantes(etat, maintenant)},
        {"revision", etat.revision},
    };
}

Json tirerMutations(EtatWifi& etat, std::uint64_t maintenant) {
    Json resultat = Json::object();
    resultat["mutations"] = std::exchange(etat.mutations, {});
    resultat["comptes_maj"] = nullptr;
    resultat["invitations_maj"] = nullptr;
    if (etat.comptes_modifies) {
        etat.comptes_modifies = false;
        resultat["comptes_maj"] = etat.comptes;
    }
    if (etat.invitations_modifiees) {
        etat.invitations_modifiees = false;
        resultat["invitations_maj"] = etat.invitations;
    }
    resultat["sessions"] = sessionsVivantes(etat, maintenant);
    resultat["revision"] = etat.revision;
    return resultat;
}

}  // namespace kaloma
