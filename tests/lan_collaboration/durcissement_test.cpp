// Ce qu'un collaborateur connecté (ou un téléphone lent) ne doit pas pouvoir faire à l'hôte.
#include "banc.h"
#include "lecture_json.h"
#include "temps.h"

#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace kaloma;
using namespace kaloma::tests;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Request bodies in the shape /api/wifi/mutate takes: an upsert carries the whole record, a delete
// only the id.
json ecriture(const std::string& op, const std::string& table, json record) {
    return json{{"op_uuid", op}, {"type", "upsert"}, {"table", table}, {"record", std::move(record)}};
}

json suppression(const std::string& op, const std::string& table, const std::string& id) {
    return json{{"op_uuid", op}, {"type", "delete"}, {"table", table}, {"id", id}};
}

// Checks both the status and the "erreur" member; contexte names the failing case in the output.
void attendreErreur(const ReponseHttp& r, int statut, const std::string& message, const std::string& contexte) {
    EXPECT_EQ(r.statut, statut) << contexte << " : " << r.corps;
    EXPECT_EQ(r.json().value("erreur", std::string()), message) << contexte;
}

}  // namespace

// 4000 rows of 2000 characters make about 8 MB of text. One raw client requests the snapshot and
// reads only 2 KiB per round. In between, the status command must return within 2 s and another
// client's /info must answer 200. This is checked six times over two rounds, one per second.
TEST(DurcissementCollaboration, LecteurLentNeBloquePasLeBureau) {
    // Un instantané de plusieurs Mo : plus que ce que les tampons du noyau absorbent.
    json instantane = instantaneDeBase();
    json& lignes = instantane["tables"]["t"];
    for (int i = 0; i < 4000; ++i) lignes.push_back({{"id", "g" + std::to_string(i)}, {"texte", std::string(2000, 'x')}});
    Banc banc(instantane);
    const std::string jeton = banc.connecter("poste.deux", "pin1", "mdp1");

    const int lent = connecterBrut(banc.port, 2048);
    ASSERT_GE(lent, 0);
    const std::string requete = "GET /api/wifi/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + jeton + "\r\n\r\n";
    ASSERT_EQ(envoyerBrut(lent, requete), static_cast<long>(requete.size()));

    char morceau[2048];
    std::string debut_reponse;
    for (int tour = 0; tour < 2; ++tour) {
        // Le téléphone lit 2 Ko toutes les 3 s ; pendant ce temps le bureau demande l'état.
        const long n = recevoirBrut(lent, morceau, sizeof morceau);
        if (n > 0) debut_reponse.append(morceau, static_cast<std::size_t>(n));
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(1s);
            auto statut = std::async(std::launch::async, [&banc] { return etatServeurWifi(banc.objets); });
            // If the status call hangs, FAIL returns and the std::async future's destructor waits
            // for the call. Closing the slow socket first lets the call finish instead of hanging
            // the whole test run.
            const bool repondu = statut.wait_for(2s) == std::future_status::ready;
            if (!repondu) {
                fermerBrut(lent);  // libère l'hôte pour finir le test
                FAIL() << "état du serveur bloqué par un lecteur lent";
            }
            EXPECT_TRUE(statut.get().ok);
            // Un autre collaborateur est servi lui aussi.
            EXPECT_EQ(banc.get("/api/wifi/info").statut, 200);
        }
    }
    // Only the first bytes were read, but they must already be a complete 200 status line.
    EXPECT_TRUE(debut_reponse.starts_with("HTTP/1.1 200 OK\r\n")) << debut_reponse.substr(0, 40);
    fermerBrut(lent);
}

// After flushing pending writes, the file's last activity is set 600 000 ms back, beyond the 300
// 000 ms inactivity limit, while memory stays fresh. Deactivating gest (index 2) revokes its
// session in memory only. After stop and restart, only the operator session survives. Sessions are
// therefore taken from memory rather than from the stale file, which would drop both, and a
// revoked session stays revoked though the new snapshot reactivates the account.
TEST(DurcissementCollaboration, RedemarrageGardeLesSessionsEnMemoire) {
    Banc banc;
    const std::string operateur = banc.connecter("poste.deux", "pin1", "mdp1");
    const std::string gestionnaire = banc.connecter("gest", "pin3", "mdp3");
    // Le fichier a été écrit à la connexion ; sa dernière activité paraît vieille de 10 minutes,
    // alors qu'en mémoire les sessions viennent d'être utilisées.
    banc.etat()->ecriture->vider();
    json sauve = json::parse(std::ifstream(banc.fichierEtat()));
    for (json& s : sauve["sessions"]) s["derniere_activite_ms"] = maintenantMs() - 600000;
    std::ofstream(banc.fichierEtat()) << sauve.dump();
    ASSERT_EQ(banc.get("/api/wifi/snapshot", operateur).statut, 200);
    // Le bureau désactive le gestionnaire : sa session est révoquée en mémoire seulement.
    json sans_gestionnaire = instantaneDeBase();
    sans_gestionnaire["comptes"][2]["actif"] = false;
    ASSERT_TRUE(majSnapshotWifi(banc.objets, sans_gestionnaire.dump()).ok);

    arreterServeurWifi(banc.objets);
    banc.objets.serveur.attendreFinBoucle();
    // Relance avec le gestionnaire réactivé.
    const json statut = banc.commande(demarrerServeurWifi(banc.objets, tableVide, portLibre(10), instantaneDeBase().dump()));
    // The restart may listen on another port, and the bench's requests use banc.port.
    banc.port = statut["port"].get<std::uint16_t>();
    EXPECT_EQ(statut["sessions"].size(), 1u) << statut["sessions"];
    EXPECT_EQ(banc.get("/api/wifi/snapshot", operateur).statut, 200);
    attendreErreur(banc.get("/api/wifi/snapshot", gestionnaire), 401, "Session révoquée par le Propriétaire.", "gestionnaire");
}

// Sessions loaded from the file are checked against the snapshot's accounts: c1 (active) is kept,
// "zz" (unknown) and c4 (inactive) are dropped.
TEST(DurcissementCollaboration, SessionsDuFichierVerifieesContreLesComptes) {
    Banc banc(instantaneDeBase(), false);
    const std::uint64_t t = maintenantMs();
    const auto session = [t](const std::string& jeton, const std::string& compte) {
        return json{{"token", jeton}, {"compte_id", compte}, {"expire_le_ms", t + 100000}, {"derniere_activite_ms", t}};
    };
    std::filesystem::create_directories(banc.fichierEtat().parent_path());
    std::ofstream(banc.fichierEtat()) << json{{"revision", 3},
                                              {"sessions",
                                               {session(std::string(64, 'a'), "c1"), session(std::string(64, 'b'), "zz"),
                                                session(std::string(64, 'c'), "c4")}}}
                                             .dump();
    const json statut = banc.commande(demarrerServeurWifi(banc.objets, tableVide, portLibre(10), instantaneDeBase().dump()));
    banc.port = statut["port"].get<std::uint16_t>();
    ASSERT_EQ(statut["sessions"].size(), 1u) << statut["sessions"];
    EXPECT_EQ(statut["sessions"][0]["token"], std::string(64, 'a'));
    EXPECT_EQ(banc.get("/api/wifi/snapshot", std::string(64, 'a')).statut, 200);
}

// Tables missing from the pushed snapshot, including names such as comptes or invitations, are
// refused with 400. This holds for an upsert by the operator and a delete by the manager. Nothing
// is queued for the draw, and the served snapshot still has only "t". Once a snapshot adds
// "nouvelle", writes to it are accepted.
TEST(DurcissementCollaboration, SeulesLesTablesPousseesAcceptentDesChangements) {
    Banc banc;
    const std::string operateur = banc.connecter("poste.deux", "pin1", "mdp1");
    const std::string gestionnaire = banc.connecter("gest", "pin3", "mdp3");
    const std::string refus = "Table non partagée par l'appareil maître : modification refusée.";
    for (const std::string table : {"comptes", "journal", "parametres", "invitations", "inconnue"}) {
        attendreErreur(banc.post("/api/wifi/mutate", ecriture("o-" + table, table, {{"id", "x"}}), operateur), 400, refus, table);
        attendreErreur(banc.post("/api/wifi/mutate", suppression("d-" + table, table, "x"), gestionnaire), 400, refus, table);
    }
    const json tirage = banc.commande(tirerMutationsWifi(banc.objets));
    EXPECT_TRUE(tirage["mutations"].empty());
    const json instantane = banc.get("/api/wifi/snapshot", operateur).json();
    EXPECT_EQ(instantane["tables"].size(), 1u) << instantane["tables"];
    // Les tables du dernier instantané poussé restent ouvertes, y compris une nouvelle.
    EXPECT_EQ(banc.post("/api/wifi/mutate", ecriture("ok-1", "t", {{"id", "y"}}), operateur).statut, 200);
    json avec_nouvelle = instantaneDeBase();
    avec_nouvelle["tables"]["nouvelle"] = json::array();
    ASSERT_TRUE(majSnapshotWifi(banc.objets, avec_nouvelle.dump()).ok);
    EXPECT_EQ(banc.post("/api/wifi/mutate", ecriture("ok-2", "nouvelle", {{"id", "z"}}), operateur).statut, 200);
}

// The limit is 128 characters for both op_uuid and record id: 129 is refused and 128 accepted. Ids
// of 300 000 characters are refused with the same messages. The state file stays under 20 000
// bytes, so the huge refused ids are not kept there.
TEST(DurcissementCollaboration, IdentifiantsBornesEtListeAppliqueeRognee) {
    Banc banc;
    const std::string j = banc.connecter("gest", "pin3", "mdp3");
    const std::string long_op(129, 'o');
    const std::string long_id(129, 'i');
    // Assez gros pour gonfler le fichier d'état, assez petit pour arriver dans le délai de réception même sous sanitizer.
    const std::string enorme(300'000, 'e');
    struct Cas {
        json corps;
        std::string erreur;
    };
    const std::vector<Cas> cas{
        {ecriture(long_op, "t", {{"id", "x"}}), "Identifiant d'opération trop long."},
        {ecriture(enorme, "t", {{"id", "x"}}), "Identifiant d'opération trop long."},
        {suppression(enorme, "t", "x"), "Identifiant d'opération trop long."},
        {ecriture("o1", "t", {{"id", long_id}}), "Identifiant d'enregistrement trop long."},
        {suppression("o2", "t", enorme), "Identifiant d'enregistrement trop long."},
    };
    for (const auto& c : cas) attendreErreur(banc.post("/api/wifi/mutate", c.corps, j), 400, c.erreur, c.erreur);
    // À la borne : accepté.
    EXPECT_EQ(banc.post("/api/wifi/mutate", ecriture(std::string(128, 'o'), "t", {{"id", std::string(128, 'i')}}), j).statut, 200);
    EXPECT_LT(std::filesystem::file_size(banc.fichierEtat()), 20'000u);

    // Les suppressions rognent aussi la liste des opérations appliquées.
    for (int i = 0; i < 1005; ++i) banc.etat()->applied_op_uuids.push_back("rempli-" + std::to_string(i));
    ASSERT_EQ(banc.post("/api/wifi/mutate", suppression("d-final", "t", "r1"), j).statut, 200);
    auto e = banc.etat();
    EXPECT_EQ(e->applied_op_uuids.size(), 1000u);
    EXPECT_EQ(e->applied_op_uuids.back(), "d-final");
}

// base_version must be a non-negative integer no greater than 2^53 − 1 = 9 007 199 254 740 991.
// UINT64 max, 2^53, −1, 2.5, the string "3" and true are each refused with 400. A base of 2
// against the stored 3 gives a 409 conflict. A base at the bound is accepted, and the returned
// version stays at the bound rather than going above it.
TEST(DurcissementCollaboration, VersionDeBaseHorsDesEntiersSurs) {
    Banc banc;
    const std::string j = banc.connecter("gest", "pin3", "mdp3");
    int n = 0;
    // r1 est stocké en version 3.
    for (const json& version : {json(18446744073709551615ULL), json(9007199254740992ULL), json(-1), json(2.5), json("3"), json(true)}) {
        json corps = ecriture("bv-" + std::to_string(n++), "t", {{"id", "r1"}});
        corps["base_version"] = version;
        attendreErreur(banc.post("/api/wifi/mutate", corps, j), 400, "Version de base invalide.", version.dump());
    }
    // Une écriture périmée reste refusée : la version stockée n'a pas tourné à 0.
    json perime = ecriture("bv-perime", "t", {{"id", "r1"}});
    perime["base_version"] = 2;
    EXPECT_EQ(banc.post("/api/wifi/mutate", perime, j).statut, 409);
    json borne = ecriture("bv-borne", "t", {{"id", "r1"}});
    borne["base_version"] = 9007199254740991ULL;
    const auto r = banc.post("/api/wifi/mutate", borne, j);
    EXPECT_EQ(r.statut, 200) << r.corps;
    // La version suivante reste un entier sûr.
    EXPECT_EQ(r.json()["record"]["version_enregistrement"], 9007199254740991ULL);
}
