// Changements envoyés par les collaborateurs : rôles, versions, conflits, suppressions, rejeux.
#include "banc.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace kaloma;
using namespace kaloma::tests;
using nlohmann::json;

namespace {

// Builds an upsert on table "t". base_version is only sent when it is non-null, so leaving it out
// exercises the path with no version check. force is only sent when true.
json ecriture(const std::string& op, json record, json base_version = nullptr, bool force = false) {
    json corps{{"op_uuid", op}, {"type", "upsert"}, {"table", "t"}, {"record", std::move(record)}};
    if (!base_version.is_null()) corps["base_version"] = base_version;
    if (force) corps["force"] = true;
    return corps;
}

// Builds a delete body with no base_version, because deletes take no version check in these tests.
json suppression(const std::string& op, const std::string& id, const std::string& table = "t") {
    return json{{"op_uuid", op}, {"type", "delete"}, {"table", table}, {"id", id}};
}

}  // namespace

// Every case must be refused before anything changes. The checks after the loop prove that no
// refusal touched the revision, the queue or the applied op_uuids.
TEST(Mutations, RolesEtParametres) {
    Banc banc;
    const std::string lecteur = banc.connecter("lecteur1", "pin2");
    const std::string operateur = banc.connecter("poste.deux", "pin1", "mdp1");
    const std::string gestionnaire = banc.connecter("gest", "pin3", "mdp3");
    struct Cas {
        std::string jeton;
        json corps;
        int statut;
        std::string erreur;
    };
    const std::string lecture_seule = "Rôle Lecteur : accès strictement en lecture seule.";
    // The reader is refused with 403 even for an unknown type, so the role is checked before the
    // type. A string record counts as a missing record, and a numeric id counts as a missing id.
    const std::vector<Cas> cas{
        {lecteur, ecriture("o1", {{"id", "x"}}), 403, lecture_seule},
        {lecteur, {{"type", "autre"}}, 403, lecture_seule},  // même avec un type inconnu
        {operateur, suppression("o1", "r1"), 403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
        {operateur, {{"type", "upsert"}, {"table", "t"}}, 400, "Paramètres de mutation incomplets (table/op_uuid)."},
        {operateur, {{"type", "upsert"}, {"op_uuid", "o"}, {"table", ""}}, 400, "Paramètres de mutation incomplets (table/op_uuid)."},
        {operateur, {{"type", "rename"}, {"op_uuid", "o"}, {"table", "t"}}, 400, "Type de mutation inconnu."},
        {operateur, {{"type", "upsert"}, {"op_uuid", "o"}, {"table", "t"}}, 400, "Enregistrement manquant."},
        {operateur, {{"type", "upsert"}, {"op_uuid", "o"}, {"table", "t"}, {"record", "x"}}, 400, "Enregistrement manquant."},
        {operateur, ecriture("o", {{"nom", "sans id"}}), 400, "Identifiant d'enregistrement manquant."},
        {operateur, ecriture("o", {{"id", 5}}), 400, "Identifiant d'enregistrement manquant."},
        {gestionnaire, {{"type", "delete"}, {"op_uuid", "o"}, {"table", "t"}}, 400, "Identifiant à supprimer manquant."},
    };
    for (const auto& c : cas) {
        const auto r = banc.post("/api/wifi/mutate", c.corps, c.jeton);
        // The body is streamed into the failure message so that a failing case can be identified.
        EXPECT_EQ(r.statut, c.statut) << c.corps;
        EXPECT_EQ(r.json(), (json{{"ok", false}, {"erreur", c.erreur}})) << c.corps;
    }
    // The bench starts at revision 2, as the info endpoint shows. It is still 2 after all eleven
    // refusals.
    EXPECT_EQ(banc.etat()->revision, 2u);
    EXPECT_TRUE(banc.etat()->mutations.empty());
    EXPECT_TRUE(banc.etat()->applied_op_uuids.empty());
}

TEST(Mutations, VersionsEtConflits) {
    Banc banc;
    const std::string j = banc.connecter("poste.deux", "pin1", "mdp1");
    const auto envoyer = [&](json corps) { return banc.post("/api/wifi/mutate", corps, j); };

    // Absente : version 1 quel que soit base_version ; cree_le envoyé remplacé.
    const auto nouvelle = envoyer(ecriture("a1", {{"id", "n1"}, {"cree_le", "faux"}, {"est_formation", true}}, 5));
    // The record is absent, so its version is 1 even though base_version is 5. The server replaces
    // cree_le and sets modifie_le to the same 24-character timestamp, in the format
    // "2020-01-01T00:00:00.000Z". It also forces est_formation to false. The revision goes from 2
    // to 3.
    ASSERT_EQ(nouvelle.statut, 200) << nouvelle.corps;
    const json rec = nouvelle.json()["record"];
    EXPECT_EQ(rec["version_enregistrement"], 1);
    EXPECT_EQ(rec["op_uuid"], "a1");
    EXPECT_NE(rec["cree_le"], "faux");
    EXPECT_EQ(rec["cree_le"], rec["modifie_le"]);
    EXPECT_EQ(rec["est_formation"], false);
    EXPECT_EQ(rec["modifie_le"].get<std::string>().size(), 24u);
    EXPECT_EQ(nouvelle.json()["revision"], 3);

    // Stockée en version 3 : table des cas du texte.
    const auto conflit = envoyer(ecriture("b1", {{"id", "r1"}, {"nom", "B"}}, 2));
    EXPECT_EQ(conflit.statut, 409);
    const json c = conflit.json();
    EXPECT_EQ(c["ok"], false);
    EXPECT_EQ(c["conflit"], true);
    EXPECT_EQ(c["erreur"], "Conflit de version : cette fiche a été modifiée ailleurs.");
    EXPECT_EQ(c["current"], instantaneDeBase()["tables"]["t"][0]);
    EXPECT_EQ(c["revision"], 3);

    struct Cas {
        json base;
        bool force;
        int version;
    };
    // The expected versions come from stored version 3. Base 2 with force gives 4, base 7 gives 8,
    // and no base gives 4.
    for (const Cas& cas : {Cas{2, true, 4}, Cas{7, false, 8}, Cas{nullptr, false, 4}}) {
        // The first push, the pull and the second push reset r1 to version 3. Without the pull,
        // the previous case's queued write would be applied again over the pushed snapshot.
        banc.commande(majSnapshotWifi(banc.objets, json{{"tables", instantaneDeBase()["tables"]}}.dump()));
        banc.commande(tirerMutationsWifi(banc.objets));
        banc.commande(majSnapshotWifi(banc.objets, json{{"tables", instantaneDeBase()["tables"]}}.dump()));
        // The op_uuid is built from the base and the force flag so that each case is new and not
        // answered as an idempotent replay.
        const auto r = envoyer(ecriture("v-" + cas.base.dump() + std::to_string(cas.force), {{"id", "r1"}}, cas.base, cas.force));
        ASSERT_EQ(r.statut, 200) << cas.base << r.corps;
        EXPECT_EQ(r.json()["record"]["version_enregistrement"], cas.version) << cas.base;
        EXPECT_EQ(r.json()["record"]["cree_le"], "2020-01-01T00:00:00.000Z");  // gardé de la fiche stockée
    }
    // Version stockée illisible : comptée 1 (file tirée d'abord, sinon elle serait réappliquée).
    banc.commande(tirerMutationsWifi(banc.objets));
    banc.commande(majSnapshotWifi(banc.objets, R"({"tables":{"t":[{"id":"r1","version_enregistrement":"9"}]}})"));
    // The stored version "9" is a string, so it counts as 1. That is why base 1 is accepted and
    // the result is 1 + 1 = 2.
    EXPECT_EQ(envoyer(ecriture("w1", {{"id", "r1"}}, 1)).json()["record"]["version_enregistrement"], 2);
}

TEST(Mutations, SuppressionMarqueursEtFile) {
    Banc banc;
    const std::string j = banc.connecter("gest", "pin3", "mdp3");
    const auto envoyer = [&](json corps) { return banc.post("/api/wifi/mutate", corps, j); };
    // Id absent de la table : marqueur, file et révision quand même.
    const auto r = envoyer(suppression("d1", "fantome"));
    // The delete of an unknown id still moves the revision from 2 to 3.
    EXPECT_EQ(r.json(), json::parse(R"({"ok":true,"revision":3})"));
    ASSERT_EQ(envoyer(suppression("d2", "r1")).statut, 200);
    ASSERT_EQ(envoyer(suppression("d3", "r1")).statut, 200);  // un seul marqueur par (table, id)
    {
        auto e = banc.etat();
        EXPECT_TRUE(e->tables["t"].empty());
        // There are three deletes but only two markers: one for "fantome" and one for r1. The
        // second delete of r1 adds no marker, yet all three deletes are queued.
        ASSERT_EQ(e->tombstones.size(), 2u);
        EXPECT_EQ(e->tombstones[1]["table"], "t");
        EXPECT_EQ(e->tombstones[1]["id"], "r1");
        EXPECT_EQ(e->tombstones[1]["deleted_by"], "gest");
        EXPECT_EQ(e->mutations.size(), 3u);
        // The queued delete carries the identifier of the user who sent it.
        EXPECT_EQ(e->mutations[1], (json{{"op_uuid", "d2"}, {"type", "delete"}, {"table", "t"}, {"id", "r1"}, {"utilisateur", "gest"}}));
    }
    // Une poussée qui contient encore r1 le sert sans r1 tant que la file n'est pas tirée.
    banc.commande(majSnapshotWifi(banc.objets, json{{"tables", instantaneDeBase()["tables"]}}.dump()));
    EXPECT_TRUE(banc.get("/api/wifi/snapshot", j).json()["tables"]["t"].empty());
    // Réécriture du même id : plus aucun marqueur pour lui.
    ASSERT_EQ(envoyer(ecriture("u1", {{"id", "r1"}})).statut, 200);
    // After r1 is written again, no marker for ("t", "r1") remains in the list.
    for (const json& m : banc.etat()->tombstones) EXPECT_FALSE(m["table"] == "t" && m["id"] == "r1");
    EXPECT_EQ(banc.etat()->mutations.back()["utilisateur"], "gest");
}

TEST(Mutations, RejeuxIdempotentsEtPlafond) {
    Banc banc;
    const std::string j = banc.connecter("gest", "pin3", "mdp3");
    const auto envoyer = [&](json corps) { return banc.post("/api/wifi/mutate", corps, j); };
    ASSERT_EQ(envoyer(ecriture("op-1", {{"id", "k"}})).statut, 200);
    const auto rejeu = envoyer(ecriture("op-1", {{"id", "k"}, {"autre", 1}}));
    // Replaying op-1 with a different record changes nothing. The answer is idempotent at revision
    // 3 and nothing more is queued.
    EXPECT_EQ(rejeu.json(), json::parse(R"({"ok":true,"idempotent":true,"revision":3})"));
    EXPECT_EQ(banc.etat()->mutations.size(), 1u);

    // op-1 plus 1005 fillers makes 1006 ids, and op-2 makes 1007. The cap of 1000 keeps the newest
    // and drops the seven oldest: op-1 and rempli-0 to rempli-5. That leaves rempli-6 at the
    // front.
    for (int i = 0; i < 1005; ++i) {
        banc.etat()->applied_op_uuids.push_back("rempli-" + std::to_string(i));
    }
    ASSERT_EQ(envoyer(ecriture("op-2", {{"id", "k"}})).statut, 200);
    {
        auto e = banc.etat();
        EXPECT_EQ(e->applied_op_uuids.size(), 1000u);
        EXPECT_EQ(e->applied_op_uuids.back(), "op-2");
        EXPECT_EQ(e->applied_op_uuids.front(), "rempli-6");
    }
    // Le fichier d'état garde les identifiants appliqués pour le prochain démarrage (écrit dans la seconde).
    banc.etat()->ecriture->vider();
    const json sauve = json::parse(std::ifstream(banc.fichierEtat()));
    EXPECT_EQ(sauve["applied_op_uuids"].size(), 1000u);
    // The two applied writes, op-1 and op-2, moved the revision from 2 to 4.
    EXPECT_EQ(sauve["revision"], 4);
}
