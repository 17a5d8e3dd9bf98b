/*
 * Persists the part of the Wi-Fi state that must survive a restart: live sessions, applied
 * operation identifiers and the revision. They are kept as JSON under the local data folder.
 * Loading drops revoked or expired sessions and never lowers the in-memory revision. Saving
 * applies the same session filter and hands the text to the state's EcritureDifferee, either
 * deferred or flushed at once, and no save failure reaches the caller.
 */
#include "fichier_etat.h"

#include "dossiers.h"
#include "fichier_entier.h"
#include "lecture_json.h"
#include "nettoyer_nom.h"
#include "temps.h"

#include <fstream>
#include <sstream>

namespace kaloma {

namespace fs = std::filesystem;

namespace {

constexpr const char* NOM_FICHIER_ETAT = "wifi_state.json";
constexpr const char* PAQUET_PAR_DEFAUT = "com.kaloma.app";

}  // namespace

std::optional<fs::path> cheminFichierEtat(const EtatWifi& etat) {
    const auto base = dossierDonneesLocales();
    // Without a local data folder there is no file, so loading counts as success and saving does
    // nothing.
    if (!base) return std::nullopt;
    // The package identifier goes through nettoyerNomDossier, with the default package as
    // fallback, before becoming a folder name.
    return *base / "KALOMA" / nettoyerNomDossier(etat.identifiant_paquet, PAQUET_PAR_DEFAUT) / NOM_FICHIER_ETAT;
}

bool chargerEtatWifi(EtatWifi& etat) {
    const auto chemin = cheminFichierEtat(etat);
    if (!chemin) return true;
    std::error_code absent;
    // A missing file returns true; only a file that cannot be opened or parsed returns false.
    if (!fs::exists(*chemin, absent)) return true;
    std::ifstream entree(*chemin, std::ios::binary);
    if (!entree) return false;
    std::stringstream contenu;
    contenu << entree.rdbuf();
    const std::optional<Json> lu = analyserJson(contenu.str());
    // Valid JSON that is not an object is refused like unreadable text.
    if (!lu || !lu->is_object()) return false;
    const Json& document = *lu;
    const std::uint64_t maintenant = maintenantMs();
    if (auto it = document.find("sessions"); it != document.end() && it->is_array()) {
        std::vector<Json> gardees;
        for (const Json& s : *it) {
            const auto expire = membreEntierNonSigne(s, "expire_le_ms");
            // A session is kept only if it is not revoked and expire_le_ms is present and later
            // than now; one expiring at exactly now is dropped.
            if (!estVrai(s, "revoquee") && expire && *expire > maintenant) gardees.push_back(s);
        }
        // A key replaces the memory value only when present as an array; a missing key leaves the
        // current list.
        etat.sessions = std::move(gardees);
    }
    if (auto it = document.find("applied_op_uuids"); it != document.end() && it->is_array()) {
        std::vector<std::string> uuids;
        for (const Json& u : *it) {
            // Non-string entries are skipped silently.
            if (u.is_string()) uuids.push_back(u.get<std::string>());
        }
        etat.applied_op_uuids = std::move(uuids);
    }
    if (auto it = document.find("revision"); it != document.end()) {
        // max keeps the revision from going down: with 12 in memory and 9 in the file, it stays
        // 12.
        if (const auto revision = entierNonSigne(*it)) etat.revision = std::max(etat.revision, *revision);
    }
    return true;
}

namespace {

bool envoyerAEcrire(const EtatWifi& etat) {
    try {
        const auto chemin = cheminFichierEtat(etat);
        // Returns false when nothing was queued, so sauverEtatWifiAussitot does not flush.
        if (!chemin || !etat.ecriture) return false;
        // Seules les sessions vivantes : une session révoquée ou expirée n'est jamais reprise.
        const std::uint64_t maintenant = maintenantMs();
        Json sessions = Json::array();
        for (const Json& s : etat.sessions) {
            const auto expire = membreEntierNonSigne(s, "expire_le_ms");
            if (!estVrai(s, "revoquee") && expire && *expire > maintenant) sessions.push_back(s);
        }
        const Json document{{"sessions", std::move(sessions)}, {"applied_op_uuids", etat.applied_op_uuids}, {"revision", etat.revision}};
        etat.ecriture->deposer(*chemin, versTexteJson(document));
        return true;
    } catch (...) {
        // Les échecs du fichier d'état ne sont jamais signalés.
        return false;
    }
}

}  // namespace

void sauverEtatWifi(const EtatWifi& etat) { envoyerAEcrire(etat); }

void sauverEtatWifiAussitot(const EtatWifi& etat) {
    // Flushes at once, waiting for any write in flight, so the text just queued is written before
    // returning.
    if (envoyerAEcrire(etat)) etat.ecriture->vider();
}

}  // namespace kaloma
