// État de la collaboration sans réseau : heure, jetons, application des instantanés, fichier d'état.
#include "banc.h"
#include "fichier_etat.h"
#include "instantane.h"
#include "jetons.h"
#include "sessions.h"
#include "temps.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace kaloma;
using namespace kaloma::tests;
using nlohmann::json;
namespace fs = std::filesystem;

// The cases cover the epoch, the leap day in 2000 and the millisecond before it, a 2024 leap day
// with milliseconds padded to three digits, and the last millisecond of year 9999.
TEST(Temps, HorodatageIso) {
    const std::vector<std::pair<std::uint64_t, std::string>> cas{
        {0, "1970-01-01T00:00:00.000Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
        {951782399999, "2000-02-28T23:59:59.999Z"},
        {1709210096007, "2024-02-29T12:34:56.007Z"},
        {253402300799999, "9999-12-31T23:59:59.999Z"},
    };
    for (const auto& [ms, texte] : cas) EXPECT_EQ(horodatageIso(ms), texte) << ms;
    // A lower bound that a clock counting seconds could not reach, so the unit is milliseconds.
    EXPECT_GT(maintenantMs(), 1700000000000u);
}

// Every token is 64 lowercase hex characters, and all 1000 draws differ.
TEST(Jetons, FormeEtUnicite) {
    std::set<std::string> vus;
    for (int i = 0; i < 1000; ++i) {
        const std::string j = genererJeton();
        ASSERT_EQ(j.size(), 64u);
        ASSERT_EQ(j.find_first_not_of("0123456789abcdef"), std::string::npos) << j;
        vus.insert(j);
    }
    EXPECT_EQ(vus.size(), 1000u);
}

TEST(Jetons, Comparaison) {
    EXPECT_TRUE(comparerJeton("abc", "abc"));
    EXPECT_FALSE(comparerJeton("abc", "abd"));
    EXPECT_FALSE(comparerJeton("abc", "abcd"));
    // An empty token never matches, even another empty one, so a session lacking a token cannot be
    // matched by an empty one. Different lengths or contents also compare false.
    EXPECT_FALSE(comparerJeton("", ""));  // vide : jamais égal
    EXPECT_FALSE(comparerJeton("", "a"));
    EXPECT_FALSE(comparerJeton("xbc", "abc"));
}

// Revision starts at 1 and rises by one on each application, even for "{}" or an array. A missing
// app_nom leaves the default. A member of the wrong type is skipped on its own: app_nom 5 keeps
// the old name, and structure "x" keeps an object.
TEST(Instantane, MembreParMembreEtRevision) {
    EtatWifi etat;
    appliquerInstantane(etat, json::parse("{}"));
    EXPECT_EQ(etat.revision, 2u);
    EXPECT_EQ(etat.app_nom, "KALOMA");
    appliquerInstantane(etat, json::parse("[1,2]"));
    EXPECT_EQ(etat.revision, 3u);
    // Membre d'un autre type : ignoré seul, les autres s'appliquent.
    appliquerInstantane(etat, json{{"app_nom", 5}, {"app_version", "2.0"}, {"structure", "x"}, {"comptes", {}}, {"tables", {{"t", json::array()}}}});
    EXPECT_EQ(etat.app_nom, "KALOMA");
    EXPECT_EQ(etat.app_version, "2.0");
    EXPECT_TRUE(etat.structure.is_object());
    EXPECT_EQ(etat.tables.count("t"), 1u);
    EXPECT_EQ(etat.revision, 4u);
}

// Queued mutations are replayed over the pushed tables. o1 replaces r1 with v 2, o2 removes r2,
// and o3 creates table "neuve". o4 targets a table that is not an array, so the pushed object is
// kept. Once tirerMutations has emptied the queue, the next push is authoritative: r1 and "neuve"
// both disappear.
TEST(Instantane, ChangementsEnFileReappliques) {
    EtatWifi etat;
    etat.mutations.push_back({{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "t"}, {"record", {{"id", "r1"}, {"v", 2}}}, {"utilisateur", "u"}});
    etat.mutations.push_back({{"op_uuid", "o2"}, {"type", "delete"}, {"table", "t"}, {"id", "r2"}, {"utilisateur", "u"}});
    etat.mutations.push_back({{"op_uuid", "o3"}, {"type", "upsert"}, {"table", "neuve"}, {"record", {{"id", "n1"}}}, {"utilisateur", "u"}});
    etat.mutations.push_back({{"op_uuid", "o4"}, {"type", "upsert"}, {"table", "pas_tableau"}, {"record", {{"id", "x"}}}});
    appliquerInstantane(etat, json{{"tables",
                                    {{"t", {{{"id", "r1"}, {"v", 1}}, {{"id", "r2"}}, {{"id", "r3"}}}},
                                     {"pas_tableau", {{"a", 1}}}}}});
    EXPECT_EQ(etat.tables["t"], json::parse(R"([{"id":"r1","v":2},{"id":"r3"}])"));
    EXPECT_EQ(etat.tables["neuve"], json::parse(R"([{"id":"n1"}])"));
    EXPECT_EQ(etat.tables["pas_tableau"], json::parse(R"({"a":1})"));
    // Après le tirage, une poussée sans r1 le fait disparaître.
    tirerMutations(etat, maintenantMs());
    appliquerInstantane(etat, json{{"tables", {{"t", {{{"id", "r2"}}}}}}});
    EXPECT_EQ(etat.tables["t"], json::parse(R"([{"id":"r2"}])"));
    EXPECT_EQ(etat.tables.count("neuve"), 0u);
}

TEST(Instantane, ComptesInactifsRevoquentEtModificationsGardees) {
    EtatWifi etat;
    const std::uint64_t t = maintenantMs();
    auto session = [&](std::string token, std::string compte) {
        return json{{"token", token}, {"compte_id", compte}, {"expire_le_ms", t + 100000}, {"derniere_activite_ms", t}, {"revoquee", false}};
    };
    etat.sessions = {session("a", "c1"), session("b", "c2"), session("c", "absent")};
    // Only an actif value that is true keeps a session. "oui" for c2 and the unknown account
    // "absent" both revoke, so one session stays alive.
    appliquerInstantane(etat, json{{"comptes", {{{"id", "c1"}, {"actif", true}}, {{"id", "c2"}, {"actif", "oui"}}}}});
    EXPECT_FALSE(etat.sessions[0]["revoquee"].get<bool>());
    EXPECT_TRUE(etat.sessions[1]["revoquee"].get<bool>());
    EXPECT_TRUE(etat.sessions[2]["revoquee"].get<bool>());
    EXPECT_EQ(sessionsVivantes(etat, t).size(), 1u);

    etat.comptes_modifies = true;
    etat.invitations_modifiees = true;
    // With both modified flags raised, a push replaces neither accounts nor invitations: the two
    // accounts stay, and invitations stay empty.
    appliquerInstantane(etat, json{{"comptes", json::array()}, {"invitations", {{{"code", "X"}}}}});
    EXPECT_EQ(etat.comptes.size(), 2u);
    EXPECT_TRUE(etat.invitations.empty());
}

// A session is alive when expiry is strictly after t, it is not revoked, and inactivity is at most
// 300 000 ms. With missing activity the gap is 10 000 000 ms, over the limit. A non-numeric expiry
// counts as dead.
TEST(Sessions, Vivantes) {
    const std::uint64_t t = 10'000'000;
    const std::vector<std::pair<json, bool>> cas{
        {{{"expire_le_ms", t + 1}, {"derniere_activite_ms", t}}, true},
        {{{"expire_le_ms", t}, {"derniere_activite_ms", t}}, false},
        {{{"expire_le_ms", t + 1}, {"derniere_activite_ms", t - 300000}}, true},
        {{{"expire_le_ms", t + 1}, {"derniere_activite_ms", t - 300001}}, false},
        {{{"expire_le_ms", t + 1}, {"derniere_activite_ms", t + 5000}}, true},  // activité future : inactivité 0
        {{{"expire_le_ms", t + 1}}, false},                                     // activité absente : comptée 0
        {{{"expire_le_ms", "demain"}, {"derniere_activite_ms", t}}, false},
        {{{"expire_le_ms", t + 1}, {"derniere_activite_ms", t}, {"revoquee", true}}, false},
    };
    for (const auto& [session, vivante] : cas) EXPECT_EQ(estVivante(session, t), vivante) << session;
}

TEST(FichierEtat, EcritureAtomiqueEtRelecture) {
    DossierTemporaire dossier;
    EtatWifi etat;
    // Le nom du paquet est nettoyé : jamais de sortie du dossier.
    const std::vector<std::pair<std::string, std::string>> noms{
        {"../../évasion", "com.kaloma.app"}, {"com/kaloma été", "com_kaloma _t_"}, {" .a.b. ", "a.b"}, {"", "com.kaloma.app"}};
    for (const auto& [paquet, dossier_attendu] : noms) {
        etat.identifiant_paquet = paquet;
        EXPECT_EQ(cheminFichierEtat(etat), dossier.chemin / "KALOMA" / dossier_attendu / "wifi_state.json") << paquet;
    }

    etat.identifiant_paquet = "com.kaloma.ptme";
    const std::uint64_t t = maintenantMs();
    etat.sessions = {{{"token", "vivante"}, {"expire_le_ms", t + 100000}, {"revoquee", false}},
                     {{"token", "expiree"}, {"expire_le_ms", t - 1}, {"revoquee", false}},
                     {{"token", "revoquee"}, {"expire_le_ms", t + 100000}, {"revoquee", true}},
                     {{"token", "inactive"}, {"expire_le_ms", t + 100000}, {"derniere_activite_ms", 0}}};
    etat.applied_op_uuids = {"o1", "o2"};
    etat.revision = 57;
    etat.mutations.push_back({{"op_uuid", "jamais sauvé"}});
    // Only revision, sessions and applied op ids are saved. Expired and revoked sessions are left
    // out, but the inactive one is kept.
    sauverEtatWifi(etat);
    const auto fichier = *cheminFichierEtat(etat);
    const json sauve = json::parse(std::ifstream(fichier));
    EXPECT_EQ(sauve.size(), 3u);  // ni instantané, ni file, ni drapeaux
    EXPECT_EQ(sauve["revision"], 57);
    for (const auto& entree : fs::directory_iterator(fichier.parent_path())) {
        EXPECT_EQ(entree.path().filename(), "wifi_state.json");  // aucun fichier temporaire laissé
    }

    EtatWifi relu;
    relu.identifiant_paquet = "com.kaloma.ptme";
    // The reload gives two sessions, in file order, and the op ids unchanged.
    chargerEtatWifi(relu);
    EXPECT_EQ(relu.revision, 57u);
    ASSERT_EQ(relu.sessions.size(), 2u);  // l'inactivité n'est pas vérifiée au chargement
    EXPECT_EQ(relu.sessions[0]["token"], "vivante");
    EXPECT_EQ(relu.sessions[1]["token"], "inactive");
    EXPECT_EQ(relu.applied_op_uuids, (std::vector<std::string>{"o1", "o2"}));
    // La révision ne recule jamais.
    relu.revision = 80;
    // Loading keeps the greater of the memory and file revisions, so 80 stays.
    chargerEtatWifi(relu);
    EXPECT_EQ(relu.revision, 80u);
}

TEST(FichierEtat, EchecsSilencieux) {
    DossierTemporaire dossier;
    EtatWifi etat;
    const auto chemin = *cheminFichierEtat(etat);
    fs::create_directories(chemin.parent_path());
    std::ofstream(chemin) << "pas du json";
    etat.revision = 9;
    // Invalid JSON changes nothing. With wrong-typed members, sessions "x" is ignored, non-string
    // op ids are dropped, and a negative revision is ignored.
    chargerEtatWifi(etat);
    EXPECT_EQ(etat.revision, 9u);
    std::ofstream(chemin) << R"({"sessions":"x","applied_op_uuids":[1,"a",null],"revision":-4})";
    chargerEtatWifi(etat);
    EXPECT_EQ(etat.applied_op_uuids, std::vector<std::string>{"a"});
    EXPECT_EQ(etat.revision, 9u);
    // Dossier impossible à créer : rien n'est signalé, rien ne lève.
    fs::remove_all(dossier.chemin / "KALOMA");
    std::ofstream(dossier.chemin / "KALOMA") << "un fichier à la place du dossier";
    // A regular file named KALOMA blocks the folder, so saving fails silently and no state file
    // appears.
    EXPECT_NO_THROW(sauverEtatWifi(etat));
    EXPECT_FALSE(fs::exists(chemin));
}
