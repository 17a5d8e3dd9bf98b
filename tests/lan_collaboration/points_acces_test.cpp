// Points d'accès sans changement de données : info, sel, invitation, connexion, authentification, instantané, déconnexion.
#include "banc.h"
#include "sessions.h"
#include "temps.h"

#include <gtest/gtest.h>

using namespace kaloma;
using namespace kaloma::tests;
using nlohmann::json;

namespace {

// Checks the status, the exact error body, and the JSON content type header of an error reply.
void attendreErreur(const ReponseHttp& r, int statut, const std::string& message) {
    EXPECT_EQ(r.statut, statut) << r.corps;
    EXPECT_EQ(r.json(), (json{{"ok", false}, {"erreur", message}})) << r.corps;
    EXPECT_NE(r.tete.find("Content-Type: application/json; charset=utf-8\r\n"), std::string::npos);
}

// The locked state arrives as a temporary, so the returned reference is only used within the
// statement that created that temporary, while it still exists. Throws when no session has the
// token.
json& sessionDe(Banc::EtatVerrouille&& e, const std::string& jeton) {
    for (json& s : e->sessions) {
        if (s["token"] == jeton) return s;
    }
    throw std::runtime_error("session absente");
}

}  // namespace

TEST(PointsAcces, Info) {
    Banc banc;
    EXPECT_EQ(banc.get("/api/wifi/info").json(),
              (json{{"mode_principal", true}, {"app_nom", "KALOMA PTME"}, {"app_version", "1.0.0"}, {"structure_nom", "Maternité de Test"}, {"revision", 2}}));
    // A structure name that is not a string falls back to the default name.
    banc.commande(majSnapshotWifi(banc.objets, R"({"structure":{"nomOrganisme":12}})"));
    EXPECT_EQ(banc.get("/api/wifi/info").json()["structure_nom"], "Mon Entreprise");
}

TEST(PointsAcces, Sel) {
    Banc banc;
    // Sans nom, nom inconnu ou compte révoqué : un sel factice, comme un compte ordinaire (voir securite_test).
    for (const char* cible : {"/api/wifi/salt", "/api/wifi/salt?identifiantx=gest", "/api/wifi/salt?identifiant=inactif"}) {
        const auto r = banc.get(cible);
        EXPECT_EQ(r.statut, 200) << cible;
        EXPECT_EQ(r.json()["sel_hex"].get<std::string>().size(), 32u) << cible;
    }
    // Only the first identifiant is used. It is percent-decoded, trimmed and matched without
    // regard to case, so it finds the account with sel-c1 and not "gest".
    EXPECT_EQ(banc.get("/api/wifi/salt?x=1&identifiant=%20Poste.Deux%20&identifiant=gest").json(),
              (json{{"ok", true}, {"sel_hex", "sel-c1"}, {"a_mot_de_passe", true}, {"premier_acces", false}}));
    // The account is matched without regard to case. It has no password, so a_mot_de_passe is
    // false.
    EXPECT_EQ(banc.get("/api/wifi/salt?identifiant=LECTEUR1").json(),
              (json{{"ok", true}, {"sel_hex", "sel-c2"}, {"a_mot_de_passe", false}, {"premier_acces", false}}));
    EXPECT_EQ(banc.get("/api/wifi/salt?identifiant=nouveau").json()["premier_acces"], true);
}

TEST(PointsAcces, Rejoindre) {
    Banc banc;
    const auto rejoindre = [&](json code) { return banc.post("/api/wifi/rejoindre", {{"code", code}, {"device_label", "x"}}); };
    // A code given as a number is treated like an unknown code, with 404.
    attendreErreur(rejoindre("NOPE"), 404, "Code d'invitation introuvable sur l'appareil maître.");
    attendreErreur(rejoindre(12), 404, "Code d'invitation introuvable sur l'appareil maître.");
    attendreErreur(rejoindre("USED"), 400, "Cette invitation a déjà été utilisée.");
    attendreErreur(rejoindre("ANN"), 400, "Cette invitation a été annulée.");
    attendreErreur(rejoindre("ORPH"), 404, "Compte collaborateur associé introuvable.");
    attendreErreur(rejoindre("REV"), 403, "Ce compte collaborateur a été révoqué.");
    // None of the refusals above changed an invitation, so the flag for modified invitations stays
    // false.
    EXPECT_FALSE(banc.etat()->invitations_modifiees);
    // The expired invitation is marked "expiree" during the refusal, which does set the flag for
    // modified invitations.
    attendreErreur(rejoindre("OLD"), 400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
    EXPECT_EQ(banc.etat()->invitations[3]["statut"], "expiree");
    EXPECT_TRUE(banc.etat()->invitations_modifiees);

    const json attendu{{"ok", true}, {"identifiant", "nouveau"}, {"nom_complet", "Nom c5"}, {"role", "operateur"},
                       {"premier_acces", true}, {"a_mot_de_passe", true}, {"sel_hex", "sel-c5"}};
    // The code is trimmed. The reply gives the account salt, and the invitation becomes
    // "reservee".
    EXPECT_EQ(rejoindre("  INV1 ").json(), attendu);
    EXPECT_EQ(banc.etat()->invitations[0]["statut"], "reservee");
    EXPECT_EQ(rejoindre("INV1").statut, 200);  // une invitation réservée se rachète
    // Compte trouvé par l'identifiant de l'invitation (casse ignorée), expiration 0 = sans limite.
    EXPECT_EQ(rejoindre("BYID").json()["identifiant"], "Poste.Deux");
}

TEST(PointsAcces, ConnexionRefus) {
    Banc banc;
    const auto login = [&](json corps) { return banc.post("/api/wifi/login", corps); };
    // Un seul message pour un nom inconnu, un PIN ou un mot de passe faux.
    const std::string refus = "Identifiant, code PIN ou mot de passe incorrect.";
    attendreErreur(login({{"identifiant", "personne"}, {"pin_hash_hex", "x"}}), 401, refus);
    attendreErreur(login({{"identifiant", "inactif"}, {"pin_hash_hex", "pin4"}}), 403,
                   "Ce compte collaborateur a été révoqué par le Propriétaire.");
    attendreErreur(login({{"identifiant", "gest"}, {"pin_hash_hex", "mauvais"}}), 401, refus);
    // An empty PIN, a missing password on an account that has one, and a wrong password all get
    // the same 401 message as an unknown name.
    attendreErreur(login({{"identifiant", "gest"}, {"pin_hash_hex", ""}}), 401, refus);
    attendreErreur(login({{"identifiant", "gest"}, {"pin_hash_hex", "pin3"}}), 401, refus);
    attendreErreur(login({{"identifiant", "gest"}, {"pin_hash_hex", "pin3"}, {"mot_de_passe_hash_hex", "mdpX"}}), 401, refus);
    // A first access with no new password hash is refused with 400 before any secret is replaced.
    attendreErreur(login({{"identifiant", "nouveau"}, {"pin_hash_hex", "pin5"}, {"mot_de_passe_hash_hex", "mdp5"},
                          {"nouveau_sel_hex", "s"}, {"nouveau_pin_hash_hex", "np"}}),
                   400,
                   "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et votre nouveau PIN à 6 chiffres.");
    EXPECT_EQ(banc.etat()->comptes[4]["pin_hash_hex"], "pin5");  // rien de changé
    EXPECT_FALSE(banc.etat()->comptes_modifies);
    // Corps illisible : objet vide, donc identifiant introuvable.
    const auto r = requeter(banc.port, "POST", "/api/wifi/login", "{pas du json");
    EXPECT_EQ(r.statut, 401);
    EXPECT_TRUE(banc.etat()->sessions.empty());
}

TEST(PointsAcces, ConnexionReussie) {
    Banc banc;
    // Sans mot de passe sur le compte : le membre envoyé est ignoré.
    const auto r = banc.post("/api/wifi/login", {{"identifiant", " LECTEUR1 "}, {"pin_hash_hex", "pin2"}, {"mot_de_passe_hash_hex", "quoi"},
                                                 {"device_label", std::string(90, 'e') + "é"}});
    ASSERT_EQ(r.statut, 200) << r.corps;
    const json j = r.json();
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["compte"]["identifiant"], "lecteur1");
    // The salt and the hashes are removed from the account returned to the device.
    for (const char* secret : {"sel_hex", "pin_hash_hex", "mot_de_passe_hash_hex"}) EXPECT_FALSE(j["compte"].contains(secret)) << secret;
    EXPECT_EQ(j["structure"]["nomOrganisme"], "Maternité de Test");
    EXPECT_EQ(j["revision"], 2);
    const json s = banc.etat()->sessions.at(0);
    EXPECT_EQ(s["token"], j["token"]);
    // The label of 90 'e' plus "é" is cut to its first 80 characters.
    EXPECT_EQ(s["device_label"], std::string(80, 'e'));
    EXPECT_EQ(s["role"], "lecteur");
    // 86400000 ms is the 24-hour maximum lifetime of a session.
    EXPECT_EQ(s["expire_le_ms"].get<std::uint64_t>() - s["cree_le_ms"].get<std::uint64_t>(), 86400000u);
    // Libellé : 80 caractères, pas 80 octets ; absent → valeur par défaut ; vide → reste vide.
    const json poste = {{"identifiant", "poste.deux"}, {"pin_hash_hex", "pin1"}, {"mot_de_passe_hash_hex", "mdp1"}};
    const auto avec = [&](const std::string& libelle) {
        json corps = poste;
        corps["device_label"] = libelle;
        return corps;
    };
    // 79 'a' plus two "é" makes 81 characters. Cutting to 80 keeps one whole "é" rather than
    // cutting at a byte.
    banc.post("/api/wifi/login", avec(std::string(79, 'a') + "éé"));
    EXPECT_EQ(banc.etat()->sessions.at(1)["device_label"], std::string(79, 'a') + "é");
    EXPECT_EQ(banc.etat()->sessions.at(1)["role"], "operateur");
    banc.post("/api/wifi/login", poste);
    EXPECT_EQ(banc.etat()->sessions.at(2)["device_label"], "Appareil collaborateur");
    banc.post("/api/wifi/login", avec(""));
    EXPECT_EQ(banc.etat()->sessions.at(3)["device_label"], "");
    EXPECT_TRUE(std::filesystem::exists(banc.fichierEtat()));
}

TEST(PointsAcces, PremierAccesPuisNouveauPin) {
    Banc banc;
    // The new salt has 32 hex characters, and the new PIN and password hashes have 64 each,
    // matching the lengths that the first-access check accepts.
    const std::string NS(32, '5'), NP(64, 'b'), NM(64, 'c');
    const auto r = banc.post("/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", "pin5"}, {"mot_de_passe_hash_hex", "mdp5"},
                                                 {"nouveau_sel_hex", NS}, {"nouveau_pin_hash_hex", NP}, {"nouveau_mdp_hash_hex", NM},
                                                 {"code_invite", " INV1 "}});
    ASSERT_EQ(r.statut, 200) << r.corps;
    EXPECT_EQ(r.json()["compte"]["premier_acces"], false);
    EXPECT_TRUE(banc.etat()->comptes_modifies);
    EXPECT_TRUE(banc.etat()->invitations_modifiees);
    EXPECT_EQ(banc.etat()->invitations[0]["statut"], "consommee");
    EXPECT_EQ(banc.get("/api/wifi/salt?identifiant=nouveau").json()["sel_hex"], NS);
    // After the first access, the old PIN and password hashes no longer open a session.
    EXPECT_EQ(banc.post("/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", "pin5"}, {"mot_de_passe_hash_hex", "mdp5"}}).statut, 401);
    banc.connecter("nouveau", NP, NM);
}

TEST(PointsAcces, AuthentificationRefus) {
    Banc banc;
    attendreErreur(banc.get("/api/wifi/snapshot"), 401, "Jeton de session manquant.");
    attendreErreur(banc.get("/api/wifi/snapshot", "inconnu"), 401, "Session inconnue ou expirée.");

    const std::string inactif = banc.connecter("gest", "pin3", "mdp3");
    // Setting the last activity 1 ms past the inactivity limit sets off the inactivity message.
    sessionDe(banc.etat(), inactif)["derniere_activite_ms"] = maintenantMs() - INACTIVITE_MAX_MS - 1;
    attendreErreur(banc.get("/api/wifi/snapshot", inactif), 401, "Session expirée après 5 minutes d'inactivité.");
    EXPECT_TRUE(banc.commande(etatServeurWifi(banc.objets))["sessions"].empty());
    // The inactive session has already left the server status, so a second request reports it as
    // revoked.
    attendreErreur(banc.get("/api/wifi/snapshot", inactif), 401, "Session révoquée par le Propriétaire.");

    const std::string vieille = banc.connecter("gest", "pin3", "mdp3");
    sessionDe(banc.etat(), vieille)["expire_le_ms"] = maintenantMs() - 1;
    attendreErreur(banc.get("/api/wifi/snapshot", vieille), 401, "Session expirée (durée maximale de 24 heures atteinte).");
    // A session past its maximum lifetime is also marked revoked.
    EXPECT_TRUE(sessionDe(banc.etat(), vieille)["revoquee"].get<bool>());

    const std::string orpheline = banc.connecter("gest", "pin3", "mdp3");
    sessionDe(banc.etat(), orpheline)["compte_id"] = "disparu";
    attendreErreur(banc.get("/api/wifi/snapshot", orpheline), 401, "Compte collaborateur introuvable.");

    const std::string desactive = banc.connecter("gest", "pin3", "mdp3");
    banc.etat()->comptes[2]["actif"] = false;
    // comptes[2] is "gest". The body is empty, but the disabled account is refused with 401 rather
    // than 400, so the session is checked before the body.
    attendreErreur(banc.post("/api/wifi/mutate", json::object(), desactive), 401, "Ce compte a été révoqué par le Propriétaire.");
    EXPECT_TRUE(sessionDe(banc.etat(), desactive)["revoquee"].get<bool>());
}

TEST(PointsAcces, InstantaneEtDeconnexion) {
    Banc banc;
    const std::string jeton = banc.connecter("lecteur1", "pin2");
    // Reading the snapshot must not move the last activity backwards.
    const std::uint64_t avant = sessionDe(banc.etat(), jeton)["derniere_activite_ms"];
    const auto r = banc.get("/api/wifi/snapshot", jeton);
    ASSERT_EQ(r.statut, 200);
    const json j = r.json();
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["revision"], 2);
    EXPECT_EQ(j["tables"], instantaneDeBase()["tables"]);
    EXPECT_EQ(j["tombstones"], json::array());
    EXPECT_EQ(j["compte"]["id"], "c2");
    EXPECT_FALSE(j["compte"].contains("sel_hex"));
    // Accounts and invitations are never sent to a collaborator device.
    EXPECT_FALSE(j.contains("comptes"));
    EXPECT_FALSE(j.contains("invitations"));
    EXPECT_GE(sessionDe(banc.etat(), jeton)["derniere_activite_ms"].get<std::uint64_t>(), avant);
    // Les réponses suivent les poussées (le texte mis en cache suit la révision).
    banc.commande(majSnapshotWifi(banc.objets, R"({"tables":{"u":[{"id":"z"}]},"tombstones":[{"table":"t","id":"r9"}]})"));
    const json apres = banc.get("/api/wifi/snapshot", jeton).json();
    EXPECT_EQ(apres["tables"], json::parse(R"({"u":[{"id":"z"}]})"));
    EXPECT_EQ(apres["tombstones"].size(), 1u);
    EXPECT_EQ(apres["revision"], 3);

    EXPECT_EQ(banc.post("/api/wifi/logout", json::object(), jeton).json(), json::parse(R"({"ok":true})"));
    attendreErreur(banc.get("/api/wifi/snapshot", jeton), 401, "Session révoquée par le Propriétaire.");
    // Logging out with no token or with an unknown token still answers ok with 200.
    EXPECT_EQ(banc.post("/api/wifi/logout", json::object()).json(), json::parse(R"({"ok":true})"));
    EXPECT_EQ(banc.post("/api/wifi/logout", json::object(), "inconnu").statut, 200);
}
