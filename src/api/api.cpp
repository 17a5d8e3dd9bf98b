/*
 * Routes an API request to its handler while holding the shared-state lock, turning any
 * std::exception into a 500 JSON reply. The lock covers only computing the reply; writing it
 * happens after release.
 */
#include "api.h"

#include "points_acces.h"
#include "reponses_json.h"

namespace kaloma {

namespace {

// Only the snapshot handler gets all shared objects, since it needs the snapshot cache; the others
// get the Wi-Fi state alone. The final 500 covers a route value outside the enum.
Reponse calculer(ObjetsPartages& objets, RouteApi route, const Requete& requete) {
    EtatWifi& etat = objets.etat;
    switch (route) {
        case RouteApi::Info: return repondreInfo(etat);
        case RouteApi::Salt: return repondreSel(etat, requete);
        case RouteApi::Rejoindre: return repondreRejoindre(etat, requete);
        case RouteApi::Login: return repondreConnexion(etat, requete);
        case RouteApi::Snapshot: return repondreInstantane(objets, requete);
        case RouteApi::Mutate: return repondreMutation(etat, requete);
        case RouteApi::Logout: return repondreDeconnexion(etat, requete);
    }
    return erreurJson(500, "Route inconnue.");
}

}  // namespace

void traiterApi(ObjetsPartages& objets, RouteApi route, const Requete& requete, const Repondre& repondre) {
    Reponse reponse;
    {
        // The lock lives in this inner block so it is released before repondre runs.
        std::lock_guard verrou(objets.verrou);
        try {
            reponse = calculer(objets, route, requete);
        } catch (const std::exception& e) {
            reponse = erreurJson(500, std::string("Erreur interne : ") + e.what());
        }
    }
    // Réponse construite sous le verrou, écrite sans lui : un téléphone lent ne bloque ni le bureau ni les autres.
    repondre(reponse);
}

}  // namespace kaloma
