/*
 * Session lifecycle helpers over the JSON sessions of EtatWifi. estVivante judges liveness from
 * revocation, absolute expiry and five minutes of inactivity, and plafonnerSessions trims one
 * account's sessions. The others build JSON replies; tirerMutations drains the mutation queue and
 * clears the modified flags that appliquerInstantane respects, under the caller's lock.
 */
#include "sessions.h"

#include "lecture_json.h"

namespace kaloma {

std::uint64_t inactiviteMs(const Json& session, std::uint64_t maintenant) {
    // A missing or wrong-typed timestamp reads as 0, which makes the idle time huge and the
    // session dead.
    const std::uint64_t derniere = membreEntierNonSigne(session, "derniere_activite_ms").value_or(0);
    return maintenant > derniere ? maintenant - derniere : 0;
}

bool estVivante(const Json& session, std::uint64_t maintenant) {
    if (estVrai(session, "revoquee")) return false;
    const auto expire = membreEntierNonSigne(session, "expire_le_ms");
    // A session without an unsigned expire_le_ms is never alive. Expiry exactly at maintenant
    // counts as dead, while exactly 300 000 ms idle is still alive.
    return expire && *expire > maintenant && inactiviteMs(session, maintenant) <= INACTIVITE_MAX_MS;
}

void plafonnerSessions(EtatWifi& etat, const std::string& compte_id, std::uint64_t maintenant) {
    // Les sessions sont rangées de la plus ancienne à la plus récente (ajoutées à la fin).
    std::vector<std::size_t> vivantes;
    for (std::size_t i = 0; i < etat.sessions.size(); ++i) {
        const std::string* id = membreTexte(etat.sessions[i], "compte_id");
        if (id && *id == compte_id && estVivante(etat.sessions[i], maintenant)) vivantes.push_back(i);
    }
    // Revokes the oldest extras: with 13 live sessions, k = 0, 1 and 2 are closed and the 10
    // newest remain.
    for (std::size_t k = 0; k + SESSIONS_MAX_PAR_COMPTE < vivantes.size(); ++k) {
        Json& s = etat.sessions[vivantes[k]];
        s["revoquee"] = true;
        s["fin"] = FIN_REMPLACEE;
    }
    std::size_t finies = 0;
    // Walks backwards so an erase never shifts entries still to visit. Sessions closed just above
    // now count as finished, and the ten newest finished ones are kept.
    for (std::size_t i = etat.sessions.size(); i-- > 0;) {
        const std::string* id = membreTexte(etat.sessions[i], "compte_id");
        if (!id || *id != compte_id || estVivante(etat.sessions[i], maintenant)) continue;
        if (++finies > SESSIONS_MAX_PAR_COMPTE) etat.sessions.erase(etat.sessions.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::vector<Json> sessionsVivantes(const EtatWifi& etat, std::uint64_t maintenant) {
    std::vector<Json> vivantes;
    for (const Json& s : etat.sessions) {
        if (estVivante(s, maintenant)) vivantes.push_back(s);
    }
    return vivantes;
}

Json essaisRefuses(const EtatWifi& etat) {
    Json liste = Json::array();
    for (const CompteRetenu& c : etat.limiteur.comptesRetenus()) {
        liste.push_back(Json{{"identifiant", c.identifiant}, {"attente_ms", c.attente_ms}});
    }
    return liste;
}

// url_base is empty when the server is inactive, and only live sessions are listed.
Json statutServeur(const EtatWifi& etat, bool actif, std::uint64_t maintenant) {
    return Json{
        {"actif", actif},
        {"ip", etat.ip},
        {"port", etat.port},
        {"url_base", actif ? "http://" + etat.ip + ":" + std::to_string(etat.port) : std::string()},
        {"sessions", sessionsVivantes(etat, maintenant)},
        {"revision", etat.revision},
        {"essais_refuses", essaisRefuses(etat)},
    };
}

Json tirerMutations(EtatWifi& etat, std::uint64_t maintenant) {
    Json resultat = Json::object();
    // The queue is moved out and emptied in one step, so each mutation is handed over once.
    resultat["mutations"] = std::exchange(etat.mutations, {});
    // null means no local change; a list is sent only when its flag was set, and the flag is
    // cleared here.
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
    resultat["essais_refuses"] = essaisRefuses(etat);
    resultat["revision"] = etat.revision;
    return resultat;
}

}  // namespace kaloma
