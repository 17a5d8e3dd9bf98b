// Points d'accès authentifiés : lecture de l'instantané et envoi d'un changement.
#include "authentification.h"
#include "comptes.h"
#include "fichier_etat.h"
#include "instantane.h"
#include "lecture_json.h"
#include "points_acces.h"
#include "reponses_json.h"
#include "temps.h"

#include <algorithm>
#include <optional>

namespace kaloma {

namespace {

constexpr std::size_t NB_MAX_OP_UUIDS = 1000;
// Un UUID fait 36 caractères : ces bornes laissent de la marge sans laisser un collaborateur gonfler
// la mémoire et le fichier d'état à chaque requête.
constexpr std::size_t LONGUEUR_MAX_OP_UUID = 128;
constexpr std::size_t LONGUEUR_MAX_IDENTIFIANT = 128;
// Bornes d'une fiche venue d'un collaborateur : l'instantané du bureau qui la contiendra (quelques niveaux
// de plus) doit toujours rester poussable, sous la limite d'imbrication du lecteur JSON.
constexpr std::size_t PROFONDEUR_MAX_FICHE = 32;
constexpr std::size_t TAILLE_MAX_FICHE = 256 * 1024;
// Plus grand entier que le client (JavaScript) représente exactement : 2^53 - 1.
constexpr std::uint64_t VERSION_MAX = 9007199254740991ULL;

// Profondeur d'imbrication : 1 pour un objet sans objet ni tableau dedans. Arrêt dès la borne dépassée.
std::size_t profondeur(const Json& valeur, std::size_t borne) {
    if (!valeur.is_structured()) return 0;
    std::size_t plus_profond = 0;
    for (const Json& enfant : valeur) {
        plus_profond = std::max(plus_profond, profondeur(enfant, borne));
        if (plus_profond >= borne) break;
    }
    return plus_profond + 1;
}

Morceau partage(std::string texte) { return std::make_shared<const std::string>(std::move(texte)); }

std::string tablesEnJson(const std::map<std::string, Json>& tables) {
    std::string texte = "{";
    bool premier = true;
    for (const auto& [nom, lignes] : tables) {
        if (!premier) texte += ',';
        premier = false;
        texte += versTexteJson(Json(nom));
        texte += ':';
        texte += versTexteJson(lignes);
    }
    texte += '}';
    return texte;
}

// Les gros morceaux de l'instantané ne sont resérialisés que si la révision a changé.
void rafraichirCache(ObjetsPartages& objets) {
    CacheInstantane& cache = objets.cache_instantane;
    if (cache.valide && cache.revision == objets.etat.revision) return;
    cache.tables = partage(tablesEnJson(objets.etat.tables));
    cache.tombstones = partage(versTexteJson(Json(objets.etat.tombstones)));
    cache.revision = objets.etat.revision;
    cache.valide = true;
}

void retirerMarqueurs(EtatWifi& etat, const std::string& table, const std::string& id) {
    std::erase_if(etat.tombstones, [&](const Json& m) {
        const std::string* t = membreTexte(m, "table");
        const std::string* i = membreTexte(m, "id");
        return t && i && *t == table && *i == id;
    });
}

void ajouterOperationAppliquee(EtatWifi& etat, const std::string& op_uuid) {
    etat.applied_op_uuids.push_back(op_uuid);
    if (etat.applied_op_uuids.size() > NB_MAX_OP_UUIDS) {
        const auto trop = static_cast<std::ptrdiff_t>(etat.applied_op_uuids.size() - NB_MAX_OP_UUIDS);
        etat.applied_op_uuids.erase(etat.applied_op_uuids.begin(), etat.applied_op_uuids.begin() + trop);
    }
}

// Version de base : absente (ou nulle) ne compte pas ; sinon un entier de 0 à 2^53 - 1, ou un refus.
struct VersionDeBase {
    bool valide = true;
    std::optional<std::uint64_t> valeur;
};
VersionDeBase lireVersionDeBase(const Json& corps) {
    const auto it = corps.find("base_version");
    if (it == corps.end() || it->is_null()) return {};
    const auto v = entierNonSigne(*it);
    if (!v || *v > VERSION_MAX) return {false, std::nullopt};
    return {true, v};
}

struct Changement {
    std::string op_uuid;
    std::string table;
    std::string utilisateur;
    std::string horodatage;
};

Reponse supprimer(EtatWifi& etat, const Json& corps, const Changement& c) {
    const std::string id = texteOuDefaut(corps, "id");
    if (id.empty()) return erreurJson(400, "Identifiant à supprimer manquant.");
    if (id.size() > LONGUEUR_MAX_IDENTIFIANT) return erreurJson(400, "Identifiant d'enregistrement trop long.");
    // Une table absente n'est pas créée.
    if (auto it = etat.tables.find(c.table); it != etat.tables.end() && it->second.is_array()) {
        std::erase_if(it->second.get_ref<Json::array_t&>(), [&](const Json& ligne) {
            const std::string* i = membreTexte(ligne, "id");
            return i && *i == id;
        });
    }
    retirerMarqueurs(etat, c.table, id);
    etat.tombstones.push_back(Json{{"table", c.table}, {"id", id}, {"deleted_at", c.horodatage}, {"deleted_by", c.utilisateur}});
    ajouterOperationAppliquee(etat, c.op_uuid);
    etat.mutations.push_back(
        Json{{"op_uuid", c.op_uuid}, {"type", "delete"}, {"table", c.table}, {"id", id}, {"utilisateur", c.utilisateur}});
    ++etat.revision;
    sauverEtatWifi(etat);
    return reponseJson(200, Json{{"ok", true}, {"revision", etat.revision}});
}

Reponse ecrire(EtatWifi& etat, const Json& corps, const Changement& c, bool force) {
    const auto record = corps.find("record");
    if (record == corps.end() || !record->is_object()) return erreurJson(400, "Enregistrement manquant.");
    if (profondeur(*record, PROFONDEUR_MAX_FICHE) > PROFONDEUR_MAX_FICHE) {
        return erreurJson(400, "Fiche trop imbriquée : 32 niveaux au plus.");
    }
    if (versTexteJson(*record).size() > TAILLE_MAX_FICHE) return erreurJson(400, "Fiche trop volumineuse : 256 Kio au plus.");
    Json r = *record;
    const std::string id = texteOuDefaut(r, "id");
    if (id.empty()) return erreurJson(400, "Identifiant d'enregistrement manquant.");
    if (id.size() > LONGUEUR_MAX_IDENTIFIANT) return erreurJson(400, "Identifiant d'enregistrement trop long.");
    const VersionDeBase lue = lireVersionDeBase(corps);
    if (!lue.valide) return erreurJson(400, "Version de base invalide.");
    const auto base_version = lue.valeur;

    Json& table = etat.tables.try_emplace(c.table, Json::array()).first->second;
    // Une table poussée qui n'est pas un tableau ne peut venir du bureau : refusée sans rien changer.
    if (!table.is_array()) return erreurJson(400, "Table invalide sur l'appareil maître.");
    auto& lignes = table.get_ref<Json::array_t&>();
    const auto existante = trouverParId(lignes, id);

    std::uint64_t version = 1;
    std::string cree_le = c.horodatage;
    if (existante != lignes.end()) {
        // Une version stockée hors des entiers sûrs est ramenée à la borne : jamais de retour à 0.
        const std::uint64_t v = std::min(membreEntierNonSigne(*existante, "version_enregistrement").value_or(1), VERSION_MAX);
        if (base_version && !force && *base_version < v) {
            return reponseJson(409, Json{
                                        {"ok", false},
                                        {"conflit", true},
                                        {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                                        {"current", *existante},
                                        {"revision", etat.revision},
                                    });
        }
        version = std::min(std::max(v, base_version.value_or(0)) + 1, VERSION_MAX);
        if (const std::string* cree = membreTexte(*existante, "cree_le")) cree_le = *cree;
    }
    r["version_enregistrement"] = version;
    r["op_uuid"] = c.op_uuid;
    r["cree_le"] = cree_le;
    r["modifie_le"] = c.horodatage;
    // Les drapeaux d'exemple et de formation appartiennent au bureau, jamais à un collaborateur.
    r["est_exemple"] = false;
    r["est_formation"] = false;
    if (existante != lignes.end()) {
        *existante = r;
    } else {
        lignes.push_back(r);
    }
    retirerMarqueurs(etat, c.table, id);
    ajouterOperationAppliquee(etat, c.op_uuid);
    etat.mutations.push_back(
        Json{{"op_uuid", c.op_uuid}, {"type", "upsert"}, {"table", c.table}, {"record", r}, {"utilisateur", c.utilisateur}});
    ++etat.revision;
    sauverEtatWifi(etat);
    return reponseJson(200, Json{{"ok", true}, {"record", std::move(r)}, {"revision", etat.revision}});
}

}  // namespace

Reponse repondreInstantane(ObjetsPartages& objets, const Requete& requete) {
    const Authentification auth = authentifierSession(objets.etat, requete.jeton, maintenantMs());
    if (!auth.compte) return erreurJson(401, auth.erreur);
    rafraichirCache(objets);
    const EtatWifi& etat = objets.etat;
    std::string tete = R"({"ok":true,"revision":)" + std::to_string(etat.revision) + R"(,"structure":)" +
                       versTexteJson(etat.structure) + R"(,"compte":)" + versTexteJson(vueCompte(*auth.compte)) +
                       R"(,"tables":)";
    static const Morceau MILIEU = partage(R"(,"tombstones":)");
    static const Morceau FIN = partage("}");
    Reponse r;
    r.type = std::string(TYPE_JSON);
    r.corps = {partage(std::move(tete)), objets.cache_instantane.tables, MILIEU, objets.cache_instantane.tombstones, FIN};
    return r;
}

Reponse repondreMutation(EtatWifi& etat, const Requete& requete) {
    const Authentification auth = authentifierSession(etat, requete.jeton, maintenantMs());
    if (!auth.compte) return erreurJson(401, auth.erreur);
    const Json corps = lireCorpsJson(requete.corps);
    const Role role = roleDe(*auth.compte);
    Changement c;
    c.utilisateur = texteOuDefaut(*auth.compte, "identifiant", "collab");
    const std::string type = texteOuDefaut(corps, "type");
    c.table = texteOuDefaut(corps, "table");
    c.op_uuid = texteOuDefaut(corps, "op_uuid");
    const bool force = estVrai(corps, "force");

    // Liste des rôles qui écrivent : tout autre rôle est refusé.
    if (role != Role::Gestionnaire && role != Role::Operateur) {
        return erreurJson(403, "Rôle Lecteur : accès strictement en lecture seule.");
    }
    if (type == "delete" && role != Role::Gestionnaire) {
        return erreurJson(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
    }
    if (c.table.empty() || c.op_uuid.empty()) return erreurJson(400, "Paramètres de mutation incomplets (table/op_uuid).");
    if (c.op_uuid.size() > LONGUEUR_MAX_OP_UUID) return erreurJson(400, "Identifiant d'opération trop long.");
    // Seules les tables de modules poussées par le bureau : jamais comptes, journal ni paramètres.
    if (!etat.tables_partagees.contains(c.table)) {
        return erreurJson(400, "Table non partagée par l'appareil maître : modification refusée.");
    }
    if (std::find(etat.applied_op_uuids.begin(), etat.applied_op_uuids.end(), c.op_uuid) != etat.applied_op_uuids.end()) {
        return reponseJson(200, Json{{"ok", true}, {"idempotent", true}, {"revision", etat.revision}});
    }
    c.horodatage = horodatageIso();
    if (type == "delete") return supprimer(etat, corps, c);
    if (type == "upsert") return ecrire(etat, corps, c, force);
    return erreurJson(400, "Type de mutation inconnu.");
}

}  // namespace kaloma
