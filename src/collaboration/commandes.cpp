/*
 * Runs the collaboration commands against the shared objects. Each command holds `objets.verrou`
 * while it works on `etat`, turns any exception into a failed IssueCommande, and returns compact
 * JSON text, nothing, or an error message. Starting parses the snapshot outside the lock and
 * applies it. It reads the state file only once per process, then opens the LAN server. The server
 * gets a router that hands each API route to traiterApi, plus a callback that records the bound
 * address. Stopping only clears the atomic running flag.
 */
#include "commandes.h"

#include "api.h"
#include "fichier_etat.h"
#include "instantane.h"
#include "jetons.h"
#include "lecture_json.h"
#include "sessions.h"
#include "temps.h"
#include "texte.h"

namespace kaloma {

namespace {

// The JSON is turned into text here, so callers receive a string rather than a Json value.
IssueCommande resultat(const Json& valeur) { return {true, versTexteJson(valeur), {}}; }
IssueCommande rien() { return {true, std::nullopt, {}}; }
IssueCommande echec(std::string message) { return {false, std::nullopt, std::move(message)}; }

// Takes the lock itself, so callers must not already hold it. The `alerte` key is added only when
// the message is non-empty, so a normal status has no such member.
IssueCommande statutActif(ObjetsPartages& objets, bool actif, const std::string& alerte = {}) {
    std::lock_guard verrou(objets.verrou);
    Json statut = statutServeur(objets.etat, actif, maintenantMs());
    if (!alerte.empty()) statut["alerte"] = alerte;
    return resultat(statut);
}

}  // namespace

IssueCommande demarrerServeurWifi(ObjetsPartages& objets, const FonctionRecherche& chercher, std::uint16_t port,
                                  const std::string& snapshotJson) {
    try {
        // Rien n'est remplacé par du vide en silence : un instantané ou un fichier d'état illisible est signalé
        // dans le statut (`alerte`), l'état en mémoire restant tel quel.
        std::string alerte;
        std::string erreur;
        // Analyse hors verrou : un gros instantané ne bloque pas les collaborateurs.
        if (std::optional<Json> document = analyserJson(snapshotJson, &erreur)) {
            std::lock_guard verrou(objets.verrou);
            appliquerInstantane(objets.etat, std::move(*document));
            // Le fichier n'est lu qu'une fois par processus : après, la mémoire est plus fraîche que lui
            // (activité des sessions, révocations faites sans sauvegarde).
            if (!objets.etat.fichier_etat_lu) {
                // chargerEtatWifi returns false only for a file that exists but cannot be opened
                // or parsed. A missing file counts as success and produces no alert.
                if (!chargerEtatWifi(objets.etat)) {
                    alerte = "Fichier d'état du partage illisible : les appareils connectés avant l'arrêt devront se reconnecter.";
                }
                // Set even when loading failed, so a later start never reads the file again over
                // fresher memory.
                objets.etat.fichier_etat_lu = true;
                reviserSessions(objets.etat);
            }
        } else {
            alerte = "Données du poste illisibles par le serveur Wi-Fi (" + erreur +
                     ") : les collaborateurs ne voient pas les dernières données. Arrêtez le partage et signalez-le.";
        }
        // The route handler captures `objets` by reference, so the shared objects must outlive the
        // server. ObjetsPartages declares the server last so it is destroyed first.
        auto routeur = std::make_shared<const Routeur>(
            chercher, [&objets](RouteApi route, const Requete& requete, const Repondre& repondre) {
                traiterApi(objets, route, requete, repondre);
            });
        const ResultatOuverture ouverture =
            objets.serveur.ouvrirServeur(port, std::move(routeur), [&objets](const std::string& ip, std::uint16_t p) {
                std::lock_guard verrou(objets.verrou);
                objets.etat.ip = ip;
                objets.etat.port = p;
            });
        // On failure the snapshot already applied and any loaded file stay in memory, and only the
        // open error is returned.
        if (ouverture.issue == IssueOuverture::Echec) return echec(ouverture.erreur);
        return statutActif(objets, true, alerte);
    } catch (const std::exception& e) {
        return echec(std::string("Impossible d'ouvrir le port Wi-Fi local : ") + e.what());
    }
}

IssueCommande arreterServeurWifi(ObjetsPartages& objets) {
    // Only the atomic flag shared with ServeurLan changes. No lock is taken, which the locking
    // rule allows for this flag, and no result text is returned.
    objets.serveur_actif.store(false);
    return rien();
}

IssueCommande etatServeurWifi(ObjetsPartages& objets) {
    try {
        // The flag is read atomically before statutActif takes the lock.
        return statutActif(objets, objets.serveur_actif.load());
    } catch (const std::exception& e) {
        return echec(std::string("État du serveur indisponible : ") + e.what());
    }
}

IssueCommande majSnapshotWifi(ObjetsPartages& objets, const std::string& snapshotJson) {
    try {
        std::string erreur;
        std::optional<Json> document = analyserJson(snapshotJson, &erreur);
        // Invalid JSON is rejected before the lock is taken, leaving the served data and its
        // revision untouched.
        if (!document) return echec("Snapshot JSON invalide : " + erreur);
        std::map<std::string, Json> anciennes;
        std::uint64_t revision = 0;
        {
            std::lock_guard verrou(objets.verrou);
            // The replaced tables are handed back so they can be destroyed once the lock is
            // released.
            anciennes = appliquerInstantane(objets.etat, std::move(*document));
            revision = objets.etat.revision;
        }
        // Les anciennes tables (des dizaines de Mo) sont libérées hors du verrou ; le document aussi.
        anciennes.clear();
        document.reset();
        return resultat(Json{{"ok", true}, {"revision", revision}});
    } catch (const std::exception& e) {
        return echec(std::string("Snapshot JSON invalide : ") + e.what());
    }
}

IssueCommande tirerMutationsWifi(ObjetsPartages& objets) {
    try {
        std::lock_guard verrou(objets.verrou);
        // Pulls the pending mutations with the current time, all under the lock, and returns them
        // as JSON text.
        return resultat(tirerMutations(objets.etat, maintenantMs()));
    } catch (const std::exception& e) {
        return echec(std::string("Lecture des changements impossible : ") + e.what());
    }
}

IssueCommande revoquerToutesSessionsWifi(ObjetsPartages& objets) {
    try {
        std::lock_guard verrou(objets.verrou);
        // Counts only sessions not already revoked. With three sessions of which one was revoked,
        // the reply says revoquees 2, while all three end up with revoquee true.
        std::size_t nombre = 0;
        for (Json& session : objets.etat.sessions) {
            if (!estVrai(session, "revoquee")) ++nombre;
            session["revoquee"] = true;
        }
        // Flushed at once instead of deferred, so the revocations reach the file before the reply.
        sauverEtatWifiAussitot(objets.etat);
        return resultat(Json{{"ok", true}, {"revoquees", nombre}});
    } catch (const std::exception& e) {
        return echec(std::string("Révocation impossible : ") + e.what());
    }
}

IssueCommande leverBlocageWifi(ObjetsPartages& objets, const std::string& identifiant) {
    try {
        {
            std::lock_guard verrou(objets.verrou);
            // The identifier goes through rogner and then minusculesAscii before the limiter
            // lookup.
            objets.etat.limiteur.leverCompte(minusculesAscii(rogner(identifiant)));
        }
        // The inner lock was released first because statutActif locks again, and std::mutex is not
        // recursive.
        return statutActif(objets, objets.serveur_actif.load());
    } catch (const std::exception& e) {
        return echec(std::string("Levée impossible : ") + e.what());
    }
}

IssueCommande revoquerSessionWifi(ObjetsPartages& objets, const std::string& token) {
    try {
        std::lock_guard verrou(objets.verrou);
        for (Json& session : objets.etat.sessions) {
            // Every session whose token matches is revoked. With no match nothing changes, but the
            // file is still written.
            if (comparerJeton(texteOuDefaut(session, "token"), token)) session["revoquee"] = true;
        }
        sauverEtatWifiAussitot(objets.etat);
        return rien();
    } catch (const std::exception& e) {
        return echec(std::string("Révocation impossible : ") + e.what());
    }
}

}  // namespace kaloma
