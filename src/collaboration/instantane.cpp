/*
 * Rebuilds the shared state from a snapshot pushed by the desktop. appliquerInstantane copies each
 * recognised member into EtatWifi. For tables, it replays the still-queued mutations through
 * reappliquer, so local edits that have not yet been pulled survive the replacement. Once accounts
 * are replaced, reviserSessions revokes any session whose account vanished or is not active.
 */
#include "instantane.h"

#include "lecture_json.h"

#include <algorithm>

namespace kaloma {

namespace {

// True only when the row is an object whose id is a string equal to id; rows without a string id
// never match.
bool aPourId(const Json& ligne, std::string_view id) {
    const std::string* texte = membreTexte(ligne, "id");
    return texte && *texte == id;
}

// Leaves cible untouched when the key is absent or not a string, so a partial snapshot keeps the
// previous name or version.
void copierTexte(const Json& document, std::string_view cle, std::string& cible) {
    if (const std::string* texte = membreTexte(document, cle)) cible = *texte;
}

// Replays one queued mutation onto the new tables. A mutation with no table name, or with a type
// other than upsert or delete, is ignored. An unknown table is created empty so that an upsert can
// land in it.
void reappliquer(std::map<std::string, Json>& tables, const Json& mutation) {
    const std::string table = texteOuDefaut(mutation, "table");
    const std::string type = texteOuDefaut(mutation, "type");
    if (table.empty() || (type != "upsert" && type != "delete")) return;
    Json& valeur = tables.try_emplace(table, Json::array()).first->second;
    // A table that arrived as something other than an array is left as it is rather than
    // overwritten.
    if (!valeur.is_array()) return;
    auto& lignes = valeur.get_ref<Json::array_t&>();
    if (type == "upsert") {
        const auto record = mutation.find("record");
        if (record == mutation.end()) return;
        const std::string id = texteOuDefaut(*record, "id");
        // An upsert replaces the first row with the same id, or else appends; e.g. an upsert of id
        // a over rows [a, b] replaces a in place and keeps the order.
        if (auto it = trouverParId(lignes, id); it != lignes.end()) {
            *it = *record;
        } else {
            lignes.push_back(*record);
        }
    } else {
        // A delete removes every row with that id, not only the first.
        const std::string id = texteOuDefaut(mutation, "id");
        std::erase_if(lignes, [&](const Json& ligne) { return aPourId(ligne, id); });
    }
}

}  // namespace

void reviserSessions(EtatWifi& etat) {
    for (Json& session : etat.sessions) {
        const std::string compte_id = texteOuDefaut(session, "compte_id");
        const auto compte = std::find_if(etat.comptes.begin(), etat.comptes.end(), [&](const Json& c) {
            const std::string* id = membreTexte(c, "id");
            return id && *id == compte_id;
        });
        if (compte == etat.comptes.end() || !estVrai(*compte, "actif")) session["revoquee"] = true;
    }
}

Json::array_t::iterator trouverParId(Json::array_t& table, std::string_view id) {
    return std::find_if(table.begin(), table.end(), [&](const Json& ligne) { return aPourId(ligne, id); });
}

std::map<std::string, Json> appliquerInstantane(EtatWifi& etat, Json&& document) {
    std::map<std::string, Json> anciennes;
    copierTexte(document, "app_nom", etat.app_nom);
    copierTexte(document, "app_version", etat.app_version);
    copierTexte(document, "identifiant_paquet", etat.identifiant_paquet);
    // The text fields are copied before this check. A non-object document still bumps the revision
    // but changes nothing else.
    if (!document.is_object()) {
        ++etat.revision;
        return anciennes;
    }
    if (auto it = document.find("structure"); it != document.end() && it->is_object()) etat.structure = std::move(*it);
    // Accounts and invitations edited locally and not yet pulled win over the snapshot's copies
    // until tirerMutations clears the flags.
    if (auto it = document.find("comptes"); !etat.comptes_modifies && it != document.end() && it->is_array()) {
        etat.comptes = std::move(it->get_ref<Json::array_t&>());
        reviserSessions(etat);
    }
    if (auto it = document.find("invitations"); !etat.invitations_modifiees && it != document.end() && it->is_array()) {
        etat.invitations = std::move(it->get_ref<Json::array_t&>());
    }
    if (auto it = document.find("tables"); it != document.end() && it->is_object()) {
        std::map<std::string, Json> tables;
        std::set<std::string> noms;
        // Rows are moved out of the document, which the function owns as an rvalue. The names of
        // every table sent become tables_partagees.
        for (auto& [nom, lignes] : it->get_ref<Json::object_t&>()) {
            noms.insert(nom);
            tables.emplace(nom, std::move(lignes));
        }
        etat.tables_partagees = std::move(noms);
        for (const Json& mutation : etat.mutations) reappliquer(tables, mutation);
        // The old tables are handed back instead of destroyed here, so the caller can free them
        // after releasing the lock.
        anciennes = std::exchange(etat.tables, std::move(tables));
    }
    if (auto it = document.find("tombstones"); it != document.end() && it->is_array()) {
        etat.tombstones = std::move(it->get_ref<Json::array_t&>());
    }
    ++etat.revision;
    return anciennes;
}

}  // namespace kaloma
