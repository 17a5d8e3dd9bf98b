// Les six commandes, appelées comme le pont les appelle, avec le vrai serveur.
#include "banc.h"
#include "client_http.h"
#include "sessions.h"
#include "temps.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace kaloma;
using namespace kaloma::tests;
using nlohmann::json;
using namespace std::chrono_literals;

// Revision starts at 1, becomes 2 with the bench's starting push, and becomes 3 when a second
// start applies "{}". After stopping, status keeps port and ip but url_base is empty. A restart
// with invalid JSON leaves revision at 3 and keeps the earlier snapshot, so the structure name is
// still served.
TEST(Commandes, DemarrageStatutArretEtRedemarrage) {
    Banc banc;
    const json statut = banc.commande(etatServeurWifi(banc.objets));
    EXPECT_TRUE(statut["actif"].get<bool>());
    // url_base is built from the reported ip and the bench's port.
    EXPECT_EQ(statut["url_base"], "http://" + statut["ip"].get<std::string>() + ":" + std::to_string(banc.port));
    EXPECT_EQ(statut["revision"], 2);  // la poussée de départ
    EXPECT_EQ(banc.get("/api/wifi/info").statut, 200);

    // Deuxième démarrage pendant la marche : même écoute, statut actif, instantané appliqué.
    const json encore = banc.commande(demarrerServeurWifi(banc.objets, tableVide, 0, "{}"));
    EXPECT_EQ(encore["port"], banc.port);
    EXPECT_EQ(encore["revision"], 3);

    EXPECT_TRUE(arreterServeurWifi(banc.objets).ok);
    const json arrete = banc.commande(etatServeurWifi(banc.objets));
    EXPECT_FALSE(arrete["actif"].get<bool>());
    EXPECT_EQ(arrete["url_base"], "");
    EXPECT_EQ(arrete["port"], banc.port);
    EXPECT_EQ(arrete["ip"], statut["ip"]);
    // Waiting for the loop to end first ensures the listening socket is closed; otherwise echanger
    // could still connect and the next check would be racy.
    banc.objets.serveur.attendreFinBoucle();  // écoute fermée avec la dernière boucle
    EXPECT_FALSE(echanger(banc.port, "GET / HTTP/1.1\r\n\r\n").has_value());

    // Redémarrage : l'état reste, un instantané invalide est ignoré sans erreur.
    const json relance = banc.commande(demarrerServeurWifi(banc.objets, tableVide, banc.port, "pas du json"));
    EXPECT_TRUE(relance["actif"].get<bool>());
    EXPECT_EQ(relance["revision"], 3);
    EXPECT_EQ(requeter(relance["port"].get<std::uint16_t>(), "GET", "/api/wifi/info").json()["structure_nom"], "Maternité de Test");
}

TEST(Commandes, PousseeInvalideRefusee) {
    // Not started: the initial revision is 1, and a refused push leaves it there.
    Banc banc({}, false);
    const auto issue = majSnapshotWifi(banc.objets, "not json");
    EXPECT_FALSE(issue.ok);
    EXPECT_TRUE(issue.erreur.starts_with("Snapshot JSON invalide : ")) << issue.erreur;
    EXPECT_EQ(banc.etat()->revision, 1u);
    // Sans serveur en marche, la poussée fonctionne.
    EXPECT_EQ(banc.commande(majSnapshotWifi(banc.objets, "[1,2]")), json::parse(R"({"ok":true,"revision":2})"));
}

// First login of "nouveau" (c5, index 4) with invitation INV1 replaces its hashes. A push of the
// original snapshot then leaves them in place, because modified accounts are held until drawn. The
// draw returns the accounts, the invitations and the one session once. A second draw returns nulls
// and an empty mutation list. After that, a push replaces the accounts again and restores "pin5".
TEST(Commandes, TirageEtPremierAcces) {
    Banc banc;
    // Premier accès : les nouvelles empreintes restent malgré une poussée des anciennes.
    ASSERT_EQ(banc.post("/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", "pin5"}, {"mot_de_passe_hash_hex", "mdp5"},
                                            {"nouveau_sel_hex", std::string(32, '5')}, {"nouveau_pin_hash_hex", std::string(64, 'b')}, {"nouveau_mdp_hash_hex", std::string(64, 'c')},
                                            {"code_invite", "INV1"}})
                  .statut,
              200);
    banc.commande(majSnapshotWifi(banc.objets, instantaneDeBase().dump()));
    const json tirage = banc.commande(tirerMutationsWifi(banc.objets));
    ASSERT_TRUE(tirage["comptes_maj"].is_array());
    EXPECT_EQ(tirage["comptes_maj"][4]["pin_hash_hex"], std::string(64, 'b'));
    EXPECT_EQ(tirage["comptes_maj"][4]["premier_acces"], false);
    ASSERT_TRUE(tirage["invitations_maj"].is_array());
    // INV1 is first in the invitation list and is now consumed by the first login.
    EXPECT_EQ(tirage["invitations_maj"][0]["statut"], "consommee");
    EXPECT_EQ(tirage["sessions"].size(), 1u);
    EXPECT_EQ(tirage["revision"], banc.etat()->revision);
    const json second = banc.commande(tirerMutationsWifi(banc.objets));
    EXPECT_TRUE(second["comptes_maj"].is_null());
    EXPECT_TRUE(second["invitations_maj"].is_null());
    EXPECT_EQ(second["mutations"], json::array());
    // Le drapeau levé, la poussée suivante remplace de nouveau les comptes.
    banc.commande(majSnapshotWifi(banc.objets, instantaneDeBase().dump()));
    EXPECT_EQ(banc.etat()->comptes[4]["pin_hash_hex"], "pin5");
}

TEST(Commandes, RevocationEtFichierEtat) {
    Banc banc;
    const std::string a = banc.connecter("Poste.Deux", "pin1", "mdp1");
    // The identifier matches regardless of case, and each login creates its own session, hence two
    // distinct tokens.
    const std::string b = banc.connecter("poste.deux", "pin1", "mdp1");
    EXPECT_NE(a, b);
    EXPECT_EQ(banc.commande(etatServeurWifi(banc.objets))["sessions"].size(), 2u);
    // Revocation writes the state file at once; the revoked token then gets the owner-revocation
    // message, while the other still reads the snapshot.
    EXPECT_TRUE(revoquerSessionWifi(banc.objets, a).ok);
    EXPECT_EQ(banc.get("/api/wifi/snapshot", a).json()["erreur"], "Session révoquée par le Propriétaire.");
    EXPECT_EQ(banc.get("/api/wifi/snapshot", b).statut, 200);
    // Écrit aussitôt : seule la session encore vivante y est.
    const json sauve = json::parse(std::ifstream(banc.fichierEtat()));
    ASSERT_EQ(sauve["sessions"].size(), 1u);
    EXPECT_EQ(sauve["sessions"][0]["token"], b);
    // Un jeton inconnu ne change rien, mais le fichier est écrit quand même.
    std::filesystem::remove(banc.fichierEtat());
    EXPECT_TRUE(revoquerSessionWifi(banc.objets, "inconnu").ok);
    EXPECT_TRUE(std::filesystem::exists(banc.fichierEtat()));
}

// The state file is written before startup. Its revision 57 replaces the base value. Session "a",
// expired 1 ms ago, is dropped; session "b" is kept and usable. The stored op uuid "deja" makes a
// repeated operation answer idempotent.
TEST(Commandes, FichierEtatLuAuDemarrage) {
    DossierTemporaire dossier;
    const auto chemin = dossier.chemin / "KALOMA" / "com.kaloma.ptme" / "wifi_state.json";
    std::filesystem::create_directories(chemin.parent_path());
    const std::uint64_t t = maintenantMs();
    std::ofstream(chemin) << json{{"revision", 57},
                                  {"applied_op_uuids", {"deja"}},
                                  {"sessions",
                                   {{{"token", std::string(64, 'a')}, {"compte_id", "c1"}, {"expire_le_ms", t - 1}, {"derniere_activite_ms", t}},
                                    {{"token", std::string(64, 'b')}, {"compte_id", "c1"}, {"expire_le_ms", t + 100000}, {"derniere_activite_ms", t}}}}};
    ObjetsPartages objets;
    const auto issue = demarrerServeurWifi(objets, tableVide, portLibre(10), instantaneDeBase().dump());
    ASSERT_TRUE(issue.ok);
    const json statut = json::parse(*issue.texte);
    EXPECT_EQ(statut["revision"], 57);
    ASSERT_EQ(statut["sessions"].size(), 1u);
    EXPECT_EQ(statut["sessions"][0]["token"], std::string(64, 'b'));
    const auto port = statut["port"].get<std::uint16_t>();
    EXPECT_EQ(requeter(port, "GET", "/api/wifi/snapshot", {}, std::string(64, 'b')).statut, 200);
    EXPECT_EQ(requeter(port, "POST", "/api/wifi/mutate", R"({"op_uuid":"deja","type":"upsert","table":"t"})", std::string(64, 'b')).json()["idempotent"],
              true);
    // There is no Banc here, so the test stops the server itself, as ~Banc does.
    objets.serveur_actif.store(false);
}
