// Le chemin d'un changement de collaborateur, par le vrai binaire : console sans fenêtre côté bureau, HTTP côté téléphone.
#include "client_http.h"
#include "processus_hote.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace kaloma::tests;
using nlohmann::json;

// Sel et empreintes du premier accès, en hexadécimal comme le client les produit.
const std::string SEL_PERSO(32, '5');
// The login sends these as the new credentials. Step 5 expects `PIN_PERSO` in the updated account,
// and the later logins succeed only with `PIN_PERSO` and `MDP_PERSO`.
const std::string PIN_PERSO(64, 'b');
const std::string MDP_PERSO(64, 'c');
namespace fs = std::filesystem;

namespace {

// The owner is account 0 and the collaborator is account 1, which is why the test reads
// `comptes_maj[1]`. The single invitation, K7P2Q9, goes from "active" in the first snapshot to
// "consommee" after the pull and on restart.
json instantane(const json& tables, const json& compte_collab, const std::string& statut_invitation) {
    return json{
        {"app_nom", "KALOMA PTME"}, {"app_version", "1.0.0"}, {"identifiant_paquet", "com.kaloma.ptme"},
        {"structure", {{"nomOrganisme", "Maternité Espoir"}}},
        {"comptes",
         {{{"id", "p"}, {"identifiant", "proprio"}, {"role", "proprietaire"}, {"actif", true}, {"sel_hex", "s0"}, {"pin_hash_hex", "h0"}},
          compte_collab}},
        {"invitations",
         {{{"code", "K7P2Q9"}, {"collaborateur_id", "sf1"}, {"identifiant", "awa.sf"}, {"expire_le_ms", 4102444800000}, {"statut", statut_invitation}}}},
        {"tables", tables},
        {"tombstones", json::array()},
    };
}

// The stored identifier is in mixed case while the phone types "awa.sf"; salt lookup and login
// still find it, and the pulled mutation reports "Awa.SF". Because `premier_acces` is true,
// joining reports a first access.
const json COMPTE_INITIAL{{"id", "sf1"}, {"identifiant", "Awa.SF"}, {"nom_complet", "Awa Diallo"}, {"role", "operateur"}, {"actif", true},
                          {"sel_hex", "sel-initial"}, {"pin_hash_hex", "pin-initial"}, {"mot_de_passe_hash_hex", "mdp-initial"},
                          {"premier_acces", true}};

// The record starts at version 2. A write based on 2 moves it to 3, and a second write also based
// on 2 is then stale.
const json TABLES{{"dossiers_meres_ptme", {{{"id", "m1"}, {"nom", "Fatou"}, {"version_enregistrement", 2}, {"cree_le", "2024-05-01T08:00:00.000Z"}}}}};

}  // namespace

TEST(Scenario, CheminDUnChangementDeCollaborateur) {
    DossierTemporaire donnees{"kaloma-scenario-"};
    // `port` and `jeton_garde` are declared outside the inner block so they survive the first
    // process and can be used against the restarted one.
    std::uint16_t port = 0;
    std::string jeton_garde;
    {
        // The first process lives only inside this block. Its destructor runs after `terminer` has
        // already run, so it does nothing.
        ProcessusHote hote(donnees.chemin.string());
        // 1. Le bureau démarre le partage avec son instantané.
        const json statut = resultat(hote.commande("demarrer_serveur_wifi",
                                                   {{"port", portLibre(10)}, {"snapshotJson", instantane(TABLES, COMPTE_INITIAL, "active").dump()}}));
        ASSERT_EQ(statut["actif"], true);
        // The server reports the port it actually opened, which may differ from the one requested.
        port = statut["port"];
        EXPECT_EQ(statut["url_base"], "http://" + statut["ip"].get<std::string>() + ":" + std::to_string(port));

        // 2-3. Le téléphone ouvre le lien : page marquée, invitation rachetée, sel, première connexion.
        const auto page = requeter(port, "GET", "/rejoindre-equipe?invite=K7P2Q9");
        EXPECT_EQ(page.statut, 200);
        EXPECT_NE(page.corps.find(R"(<meta name="kaloma-wifi-host" content="1" /></head>)"), std::string::npos);
        // An asset path that does not exist is still answered with 200.
        const auto script = requeter(port, "GET", "/assets/inexistant-mais-servi.js");
        EXPECT_EQ(script.statut, 200);
        EXPECT_EQ(requeter(port, "POST", "/api/wifi/rejoindre", R"({"code":"K7P2Q9"})").json()["premier_acces"], true);
        EXPECT_EQ(requeter(port, "GET", "/api/wifi/salt?identifiant=awa.sf").json()["sel_hex"], "sel-initial");
        const auto login = requeter(port, "POST", "/api/wifi/login",
                                    json{{"identifiant", "awa.sf"}, {"pin_hash_hex", "pin-initial"}, {"mot_de_passe_hash_hex", "mdp-initial"},
                                         {"code_invite", "K7P2Q9"}, {"nouveau_sel_hex", SEL_PERSO}, {"nouveau_pin_hash_hex", PIN_PERSO},
                                         {"nouveau_mdp_hash_hex", MDP_PERSO}, {"device_label", "Téléphone salle 2"}}
                                        .dump());
        ASSERT_EQ(login.statut, 200) << login.corps;
        const std::string jeton = login.json()["token"];
        // The account returned to the phone never contains the password hashes.
        EXPECT_FALSE(login.json()["compte"].contains("pin_hash_hex"));

        // 4. Lecture puis changement d'une fiche, et un conflit de version.
        const json lu = requeter(port, "GET", "/api/wifi/snapshot", {}, jeton).json();
        EXPECT_EQ(lu["tables"], TABLES);
        const auto ecrit = requeter(port, "POST", "/api/wifi/mutate",
                                    json{{"op_uuid", "op-1"}, {"type", "upsert"}, {"table", "dossiers_meres_ptme"}, {"base_version", 2},
                                         {"record", {{"id", "m1"}, {"nom", "Fatou K."}}}}.dump(), jeton);
        ASSERT_EQ(ecrit.statut, 200) << ecrit.corps;
        // Accepting the write moves the version from 2 to 3.
        EXPECT_EQ(ecrit.json()["record"]["version_enregistrement"], 3);
        const auto conflit = requeter(port, "POST", "/api/wifi/mutate",
                                      json{{"op_uuid", "op-2"}, {"type", "upsert"}, {"table", "dossiers_meres_ptme"}, {"base_version", 2},
                                           {"record", {{"id", "m1"}, {"nom", "Autre"}}}}.dump(), jeton);
        // `base_version` 2 is now behind version 3, so the write is refused with 409 and the
        // current record, holding the first write, is sent back.
        EXPECT_EQ(conflit.statut, 409);
        EXPECT_EQ(conflit.json()["current"]["nom"], "Fatou K.");

        // 5. Le bureau tire : le changement, les comptes aux nouvelles empreintes, l'invitation consommée.
        const json tirage = resultat(hote.commande("tirer_mutations_wifi"));
        // Only op-1 is pulled; the refused op-2 is not listed.
        ASSERT_EQ(tirage["mutations"].size(), 1u);
        EXPECT_EQ(tirage["mutations"][0]["record"]["nom"], "Fatou K.");
        // The author is given as the stored identifier, not as the phone typed it.
        EXPECT_EQ(tirage["mutations"][0]["utilisateur"], "Awa.SF");
        EXPECT_EQ(tirage["comptes_maj"][1]["pin_hash_hex"], PIN_PERSO);
        EXPECT_EQ(tirage["invitations_maj"][0]["statut"], "consommee");
        EXPECT_EQ(tirage["sessions"].size(), 1u);

        // Un nouveau changement arrive avant la poussée suivante : il reste servi après elle.
        ASSERT_EQ(requeter(port, "POST", "/api/wifi/mutate",
                           json{{"op_uuid", "op-3"}, {"type", "upsert"}, {"table", "dossiers_meres_ptme"}, {"record", {{"id", "m2"}, {"nom", "Mariam"}}}}.dump(),
                           jeton).statut, 200);
        // The pushed snapshot holds the pulled record and the updated account, but not op-3. The
        // check below expects two records, so a mutation made after the pull must still be served
        // on top of the pushed snapshot.
        json apres_tirage = TABLES;
        apres_tirage["dossiers_meres_ptme"][0] = tirage["mutations"][0]["record"];
        json compte_maj = tirage["comptes_maj"][1];
        const json poussee = resultat(hote.commande("maj_snapshot_wifi", {{"snapshotJson", instantane(apres_tirage, compte_maj, "consommee").dump()}}));
        EXPECT_EQ(poussee["ok"], true);
        const json relu = requeter(port, "GET", "/api/wifi/snapshot", {}, jeton).json();
        ASSERT_EQ(relu["tables"]["dossiers_meres_ptme"].size(), 2u);
        EXPECT_EQ(relu["tables"]["dossiers_meres_ptme"][1]["nom"], "Mariam");
        EXPECT_EQ(relu["revision"], poussee["revision"]);

        // Déconnexion, puis révocation par le bureau d'une seconde session.
        EXPECT_EQ(requeter(port, "POST", "/api/wifi/logout", "{}", jeton).statut, 200);
        // After logout the same token is refused with the revocation message.
        EXPECT_EQ(requeter(port, "GET", "/api/wifi/snapshot", {}, jeton).json()["erreur"], "Session révoquée par le Propriétaire.");
        // This login has no invite code and uses the new hashes, which works because the first
        // access is done.
        const auto relogin = [&] {
            return requeter(port, "POST", "/api/wifi/login",
                            json{{"identifiant", "awa.sf"}, {"pin_hash_hex", PIN_PERSO}, {"mot_de_passe_hash_hex", MDP_PERSO}}.dump())
                .json()["token"]
                .get<std::string>();
        };
        const std::string jeton2 = relogin();
        // The raw reply is compared because `resultat` would parse a null result; revocation has
        // no result.
        EXPECT_EQ(hote.commande("revoquer_session_wifi", {{"token", jeton2}}), (json{{"ok", true}, {"resultat", nullptr}}));
        EXPECT_EQ(requeter(port, "GET", "/api/wifi/snapshot", {}, jeton2).statut, 401);
        // This last session, opened just before the stop, is the one expected in the state file.
        jeton_garde = relogin();

        EXPECT_EQ(hote.commande("arreter_serveur_wifi"), (json{{"ok", true}, {"resultat", nullptr}}));
        EXPECT_EQ(resultat(hote.commande("etat_serveur_wifi"))["actif"], false);
        // Exit code 0 means the child left on its own once its stdin closed.
        EXPECT_EQ(hote.terminer(), 0);
    }
    // Fichier d'état : sessions et identifiants appliqués survivent au redémarrage du binaire.
    const fs::path fichier = donnees.chemin / "KALOMA" / "com.kaloma.ptme" / "wifi_state.json";
    ASSERT_TRUE(fs::exists(fichier));
    // Seule la session vivante est écrite ; la dernière connexion, juste avant l'arrêt, n'est pas perdue.
    const json sauve = json::parse(std::ifstream(fichier));
    // Only one session remains: logout and revocation removed the other two.
    ASSERT_EQ(sauve["sessions"].size(), 1u);
    EXPECT_EQ(sauve["sessions"][0]["token"], jeton_garde);
    ProcessusHote hote(donnees.chemin.string());
    // The old port is asked for again, but the port actually opened is read back into `port2`.
    const json statut = resultat(hote.commande("demarrer_serveur_wifi", {{"port", port}, {"snapshotJson", instantane(TABLES, COMPTE_INITIAL, "consommee").dump()}}));
    // The revision comes back from the file and does not start over.
    EXPECT_EQ(statut["revision"], sauve["revision"]);
    ASSERT_EQ(statut["sessions"].size(), 1u);
    EXPECT_EQ(statut["sessions"][0]["token"], jeton_garde);
    const std::uint16_t port2 = statut["port"];
    EXPECT_EQ(requeter(port2, "GET", "/api/wifi/snapshot", {}, jeton_garde).statut, 200);
    // Replaying op-1 after the restart is reported as idempotent, so applied operation ids are
    // kept across restarts.
    const auto rejeu = requeter(port2, "POST", "/api/wifi/mutate",
                                json{{"op_uuid", "op-1"}, {"type", "upsert"}, {"table", "dossiers_meres_ptme"}, {"record", {{"id", "m1"}}}}.dump(),
                                jeton_garde);
    EXPECT_EQ(rejeu.json()["idempotent"], true);
    // Ligne illisible et argument manquant : refusés, le processus continue.
    EXPECT_EQ(hote.commande("maj_snapshot_wifi", json::object())["ok"], false);
    const json invalide = hote.commande("maj_snapshot_wifi", {{"snapshotJson", "{"}});
    EXPECT_TRUE(invalide["erreur"].get<std::string>().starts_with("Snapshot JSON invalide : ")) << invalide;
    EXPECT_EQ(hote.terminer(), 0);
}
