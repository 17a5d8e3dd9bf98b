// Attaques depuis le Wi-Fi : deviner un secret, énumérer les noms, se connecter comme propriétaire,
// bloquer les poussées du poste, poser les drapeaux du poste, garder l'accès après une coupure générale.
#include "banc.h"
#include "fichier_etat.h"
#include "limiteur_essais.h"
#include "points_acces.h"
#include "sessions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

using namespace kaloma;
using namespace kaloma::tests;
using nlohmann::json;

namespace {

constexpr const char* REFUS = "Identifiant, code PIN ou mot de passe incorrect.";

json avecProprietaire() {
    json instantane = instantaneDeBase();
    // Le compte du propriétaire n'a pas d'empreinte de mot de passe : seul son PIN le protège.
    instantane["comptes"].push_back({{"id", "c0"}, {"identifiant", "directrice"}, {"nom_complet", "Directrice"}, {"role", "proprietaire"},
                                     {"actif", true}, {"sel_hex", "sel-c0"}, {"pin_hash_hex", "pin0"}, {"premier_acces", false}});
    return instantane;
}

// Horloge du limiteur tenue par le test : le temps avance sans attendre.
struct Horloge {
    std::uint64_t ms = 1'800'000'000'000;
    void brancher(Banc& banc) {
        banc.etat()->limiteur.horloge = [this] { return ms; };
    }
};

ReponseHttp login(const Banc& banc, const std::string& identifiant, const std::string& pin, const std::string& mdp = {}) {
    return banc.post("/api/wifi/login", {{"identifiant", identifiant}, {"pin_hash_hex", pin}, {"mot_de_passe_hash_hex", mdp}});
}

ReponseHttp rejoindre(const Banc& banc, const std::string& code) { return banc.post("/api/wifi/rejoindre", {{"code", code}}); }

void attendreRefus(const ReponseHttp& r, int statut, const std::string& message, const std::string& cas = {}) {
    EXPECT_EQ(r.statut, statut) << cas << " " << r.corps;
    EXPECT_EQ(r.json(), (json{{"ok", false}, {"erreur", message}})) << cas;
}

std::string message429(int minutes) { return "Trop d'essais. Réessayez dans " + std::to_string(minutes) + " minute(s)."; }

json fichierImbrique(std::size_t niveaux) {
    json valeur = "fond";
    for (std::size_t i = 1; i < niveaux; ++i) valeur = json{{"n", valeur}};
    return json{{"id", "profond"}, {"n", valeur}};
}

}  // namespace

TEST(Securite, SelIdentiquePourTousLesNoms) {
    Banc banc(avecProprietaire());
    // Inconnu, révoqué, propriétaire, vide : même forme qu'un vrai compte, sel stable par nom et propre à chacun.
    std::set<std::string> sels;
    for (const std::string nom : {"personne", "inactif", "directrice", ""}) {
        const auto r = banc.get("/api/wifi/salt?identifiant=" + nom);
        ASSERT_EQ(r.statut, 200) << nom << " " << r.corps;
        const json corps = r.json();
        EXPECT_EQ(corps["ok"], true);
        EXPECT_EQ(corps["a_mot_de_passe"], true) << nom;
        EXPECT_EQ(corps["premier_acces"], false) << nom;
        const std::string sel = corps["sel_hex"];
        EXPECT_EQ(sel.size(), 32u) << nom;
        EXPECT_EQ(sel.find_first_not_of("0123456789abcdef"), std::string::npos) << sel;
        EXPECT_EQ(banc.get("/api/wifi/salt?identifiant=" + nom).json()["sel_hex"], sel) << "sel instable pour " << nom;
        sels.insert(sel);
    }
    EXPECT_EQ(sels.size(), 4u);
    // Le vrai sel d'un collaborateur actif reste servi.
    EXPECT_EQ(banc.get("/api/wifi/salt?identifiant=gest").json()["sel_hex"], "sel-c3");
}

TEST(Securite, ConnexionRefuseeParUnSeulMessage) {
    Banc banc(avecProprietaire());
    Horloge horloge;
    horloge.brancher(banc);
    const struct {
        const char* cas;
        const char* identifiant;
        const char* pin;
        const char* mdp;
    } refus[] = {
        {"compte inconnu", "personne", "pin1", "mdp1"},
        {"PIN faux", "poste.deux", "mauvais", "mdp1"},
        {"mot de passe faux", "poste.deux", "pin1", "mauvais"},
        {"propriétaire avec son vrai PIN", "directrice", "pin0", ""},
        {"PIN faux d'un compte révoqué", "inactif", "mauvais", ""},
    };
    for (const auto& r : refus) attendreRefus(login(banc, r.identifiant, r.pin, r.mdp), 401, REFUS, r.cas);
    // La révocation n'est dite qu'à qui donne les bons secrets.
    attendreRefus(login(banc, "inactif", "pin4"), 403, "Ce compte collaborateur a été révoqué par le Propriétaire.");
    EXPECT_EQ(login(banc, "poste.deux", "pin1", "mdp1").statut, 200);
}

TEST(Securite, SessionDuProprietaireGardeeNeSertPlus) {
    Banc banc(avecProprietaire());
    // Session ouverte avant la fermeture du Wi-Fi au propriétaire (reprise du fichier d'état).
    {
        auto e = banc.etat();
        const std::uint64_t maintenant = e->limiteur.horloge();
        e->sessions.push_back({{"token", std::string(64, 'a')}, {"compte_id", "c0"}, {"identifiant", "directrice"}, {"nom_complet", ""},
                               {"role", "proprietaire"}, {"device_label", "x"}, {"cree_le_ms", maintenant},
                               {"derniere_activite_ms", maintenant}, {"expire_le_ms", maintenant + 3'600'000}, {"revoquee", false}});
    }
    EXPECT_EQ(banc.get("/api/wifi/snapshot", std::string(64, 'a')).statut, 401);
    EXPECT_EQ(banc.post("/api/wifi/mutate", {{"op_uuid", "o"}, {"type", "delete"}, {"table", "t"}, {"id", "r1"}}, std::string(64, 'a')).statut, 401);
    EXPECT_EQ(banc.etat()->tables["t"].size(), 1u);
}

TEST(Securite, AdresseRalentieApresCinqEchecsSurUnCompte) {
    Banc banc;
    Horloge horloge;
    horloge.brancher(banc);
    for (int i = 0; i < 5; ++i) attendreRefus(login(banc, "gest", "faux-" + std::to_string(i), "mdp3"), 401, REFUS);
    // Sixième essai de cette adresse, même juste : répondu 429 sans être évalué, jusqu'à ce que le premier
    // échec sorte de la fenêtre de 10 minutes.
    attendreRefus(login(banc, "gest", "pin3", "mdp3"), 429, message429(10));
    EXPECT_EQ(banc.etat()->sessions.size(), 0u);
    // Un autre compte depuis la même adresse n'est pas touché.
    EXPECT_EQ(login(banc, "poste.deux", "pin1", "mdp1").statut, 200);
    horloge.ms += 10 * MINUTE_MS - 1;
    attendreRefus(login(banc, "gest", "pin3", "mdp3"), 429, message429(1));
    horloge.ms += 1;
    EXPECT_EQ(login(banc, "gest", "pin3", "mdp3").statut, 200);
    // Le succès efface les échecs de cette adresse : quatre échecs de suite sont de nouveau évalués.
    for (int i = 0; i < 4; ++i) attendreRefus(login(banc, "gest", "faux", "mdp3"), 401, REFUS);
    EXPECT_EQ(login(banc, "gest", "pin3", "mdp3").statut, 200);
}

TEST(Securite, AdresseRalentieApresVingtEchecs) {
    Banc banc;
    Horloge horloge;
    horloge.brancher(banc);
    // Vingt essais sous des noms différents, puis codes d'invitation : tout compte pour l'adresse.
    for (int i = 0; i < 15; ++i) attendreRefus(login(banc, "nom" + std::to_string(i), "x"), 401, REFUS);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rejoindre(banc, "FAUX" + std::to_string(i)).statut, 404);
    attendreRefus(login(banc, "gest", "pin3", "mdp3"), 429, message429(10));
    // Fenêtre de 10 minutes : des essais étalés ne bloquent pas.
    horloge.ms += 10 * MINUTE_MS;
    EXPECT_EQ(login(banc, "gest", "pin3", "mdp3").statut, 200);
}

namespace {

// Une connexion venue de l'adresse donnée (le banc réseau ne parle que depuis 127.0.0.1).
int loginDepuis(Banc& banc, const std::string& adresse, const std::string& identifiant, const std::string& pin,
                const std::string& mdp = {}) {
    Requete requete;
    requete.adresse_client = adresse;
    requete.corps = json{{"identifiant", identifiant}, {"pin_hash_hex", pin}, {"mot_de_passe_hash_hex", mdp}}.dump();
    return repondreConnexion(*banc.etat().etat, requete).statut;
}

int rejoindreDepuis(Banc& banc, const std::string& adresse, const std::string& code) {
    Requete requete;
    requete.adresse_client = adresse;
    requete.corps = json{{"code", code}}.dump();
    return repondreRejoindre(*banc.etat().etat, requete).statut;
}

std::string adresse(int reseau, int n) { return "10." + std::to_string(reseau) + "." + std::to_string(n / 250) + "." + std::to_string(n % 250); }

}  // namespace

TEST(Securite, InondationDeNomsInventesNeVideAucunCompteur) {
    Banc banc;
    Horloge horloge;
    horloge.brancher(banc);
    // Neuf minutes d'attaque (le tout tient dans une fenêtre de 10 minutes) : 60 adresses, 540 essais sur « gest »,
    // et entre deux essais 20 noms inventés venus d'autant d'adresses neuves (10 800 noms : bien plus que ce
    // que les tables gardent).
    std::map<std::string, int> evalues_par_adresse;
    int evalues = 0;
    int invente = 0;
    for (int essai = 0; essai < 540; ++essai) {
        for (int k = 0; k < 20; ++k, ++invente) {
            loginDepuis(banc, adresse(3, invente), "invente-" + std::to_string(invente), "x");
        }
        const std::string source = adresse(2, essai % 60);
        const int statut = loginDepuis(banc, source, "gest", "faux-" + std::to_string(essai), "mdp3");
        ASSERT_TRUE(statut == 401 || statut == 429) << statut;
        if (statut == 401) {
            ++evalues;
            ++evalues_par_adresse[source];
        }
        horloge.ms += 1000;
    }
    for (const auto& [source, n] : evalues_par_adresse) EXPECT_LE(n, 5) << source;
    EXPECT_EQ(evalues, 50);
    EXPECT_EQ(banc.etat()->sessions.size(), 0u);
    EXPECT_LE(banc.etat()->limiteur.entreesComptes(), NB_CASES_NOMS_INCONNUS + 1);
    EXPECT_LE(banc.etat()->limiteur.entreesAdresses(), NB_MAX_ENTREES);

    // Le compte attend pour tout le monde, même le bon PIN d'une adresse neuve ; le propriétaire le voit et lève l'attente.
    EXPECT_EQ(loginDepuis(banc, "192.168.1.50", "gest", "pin3", "mdp3"), 429);
    json statut = banc.commande(etatServeurWifi(banc.objets));
    ASSERT_EQ(statut["essais_refuses"].size(), 1u) << statut;
    EXPECT_EQ(statut["essais_refuses"][0]["identifiant"], "gest");
    EXPECT_GT(statut["essais_refuses"][0]["attente_ms"].get<std::uint64_t>(), 0u);
    statut = banc.commande(leverBlocageWifi(banc.objets, "Gest"));
    EXPECT_EQ(statut["essais_refuses"], json::array());
    EXPECT_EQ(loginDepuis(banc, "192.168.1.50", "gest", "pin3", "mdp3"), 200);
    // Les adresses de l'attaque gardent leur propre compte : l'une d'elles (un essai faux déjà) n'en a plus que 4.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(loginDepuis(banc, adresse(2, 0), "gest", "faux", "mdp3"), 401);
    EXPECT_EQ(loginDepuis(banc, adresse(2, 0), "gest", "pin3", "mdp3"), 429);
}

TEST(Securite, EchecsDAutresAdressesNeBloquentPasLaBonne) {
    Banc banc;
    Horloge horloge;
    horloge.brancher(banc);
    // Cinq adresses, cinq essais faux chacune : le compte n'attend pas pour les autres.
    for (int a = 0; a < 5; ++a) {
        for (int i = 0; i < 5; ++i) EXPECT_EQ(loginDepuis(banc, adresse(4, a), "gest", "faux", "mdp3"), 401);
        EXPECT_EQ(loginDepuis(banc, adresse(4, a), "gest", "pin3", "mdp3"), 429);
    }
    EXPECT_EQ(loginDepuis(banc, "192.168.1.77", "gest", "pin3", "mdp3"), 200);
    EXPECT_EQ(banc.commande(etatServeurWifi(banc.objets))["essais_refuses"], json::array());
}

TEST(Securite, CodesInvitationRalentis) {
    Banc banc;
    Horloge horloge;
    horloge.brancher(banc);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rejoindre(banc, std::to_string(100000 + i)).statut, 404);
    // Le bon code n'est pas évalué depuis cette adresse : ni nom, ni rôle, ni sel.
    attendreRefus(rejoindre(banc, "INV1"), 429, message429(1));
    EXPECT_EQ(banc.etat()->invitations[0]["statut"], "active");
    horloge.ms += MINUTE_MS;
    // Encore un faux dans la fenêtre : 2 minutes.
    EXPECT_EQ(rejoindre(banc, "999999").statut, 404);
    attendreRefus(rejoindre(banc, "INV1"), 429, message429(2));
    horloge.ms += 2 * MINUTE_MS;
    EXPECT_EQ(rejoindre(banc, "INV1").json()["identifiant"], "nouveau");
}

TEST(Securite, CodesFauxDAutresAdressesNeRetiennentPasLeBonCode) {
    Banc banc;
    Horloge horloge;
    horloge.brancher(banc);
    // 108 codes faux en une minute depuis 12 adresses (chacune sous son propre seuil)...
    for (int i = 0; i < 108; ++i) EXPECT_EQ(rejoindreDepuis(banc, adresse(5, i % 12), std::to_string(200000 + i)), 404) << i;
    // ... au-delà de la pluie tolérée (le centième), chaque code faux fait attendre son adresse aussitôt : à la
    // tournée suivante, seules les 3 adresses qui n'ont rien donné depuis sont évaluées ; ensuite, aucune.
    int evalues = 0;
    for (int a = 0; a < 12; ++a) evalues += rejoindreDepuis(banc, adresse(5, a), std::to_string(300000 + a)) == 404;
    EXPECT_EQ(evalues, 3);
    for (int a = 0; a < 12; ++a) EXPECT_EQ(rejoindreDepuis(banc, adresse(5, a), "INV1"), 429) << a;
    EXPECT_EQ(banc.etat()->invitations[0]["statut"], "active");
    // ... mais le bon code d'un appareil neuf passe.
    EXPECT_EQ(rejoindreDepuis(banc, "192.168.1.90", "INV1"), 200);
}

TEST(Limiteur, MemoireBorneeSansLibererUnBlocage) {
    LimiteurEssais limiteur;
    std::uint64_t t = 1'000'000;
    limiteur.horloge = [&t] { return t; };
    for (int i = 0; i < 5; ++i) limiteur.echecConnexion("10.0.0.1", "cible", true);
    ASSERT_TRUE(limiteur.attenteConnexion("10.0.0.1", "cible", true).has_value());
    // Inondation de noms et d'adresses inventés : les tables restent bornées, l'adresse visée reste bloquée.
    for (std::size_t i = 0; i < NB_MAX_ENTREES + 64; ++i) {
        t += 1;
        limiteur.echecConnexion("a" + std::to_string(i), "n" + std::to_string(i), false);
        limiteur.echecCode("c" + std::to_string(i));
    }
    EXPECT_LE(limiteur.entreesComptes(), NB_CASES_NOMS_INCONNUS + 1);
    EXPECT_LE(limiteur.entreesAdresses(), NB_MAX_ENTREES);
    EXPECT_LE(limiteur.entreesPaires(), NB_MAX_ENTREES);
    EXPECT_LE(limiteur.entreesCodes(), NB_MAX_ENTREES);
    EXPECT_TRUE(limiteur.attenteConnexion("10.0.0.1", "cible", true).has_value());
    EXPECT_FALSE(limiteur.attenteConnexion("10.0.0.3", "cible", true).has_value());
}

TEST(Securite, RolesParListe) {
    // Un rôle écrit autrement que les quatre connus n'ouvre ni lecture ni écriture.
    for (const json& role : {json("Lecteur"), json("admin"), json(""), json("proprietaire "), json(3), json(nullptr)}) {
        SCOPED_TRACE(role.dump());
        json instantane = instantaneDeBase();
        instantane["comptes"][2]["role"] = role;  // gest
        Banc banc(instantane);
        attendreRefus(login(banc, "gest", "pin3", "mdp3"), 401, REFUS);
    }
    // Rôle changé après la connexion : la session ne lit plus rien, n'écrit plus rien.
    Banc banc;
    const std::string jeton = banc.connecter("gest", "pin3", "mdp3");
    ASSERT_EQ(banc.get("/api/wifi/snapshot", jeton).statut, 200);
    json instantane = instantaneDeBase();
    instantane["comptes"][2]["role"] = "Gestionnaire";
    ASSERT_EQ(banc.commande(majSnapshotWifi(banc.objets, instantane.dump()))["ok"], true);
    EXPECT_EQ(banc.get("/api/wifi/snapshot", jeton).statut, 401);
    EXPECT_EQ(banc.post("/api/wifi/mutate", {{"op_uuid", "o"}, {"type", "delete"}, {"table", "t"}, {"id", "r1"}}, jeton).statut, 401);
    EXPECT_EQ(banc.etat()->tables["t"].size(), 1u);
}

TEST(Securite, DixSessionsParCompteEtFichierEcritAuPlusUneFoisParSeconde) {
    std::vector<std::string> jetons;
    std::size_t ecritures = 0;
    const auto debut = std::chrono::steady_clock::now();
    {
        Banc banc;
        for (int i = 0; i < 1500; ++i) {
            Requete requete;
            requete.adresse_client = "192.168.1.20";
            requete.corps = json{{"identifiant", "gest"}, {"pin_hash_hex", "pin3"}, {"mot_de_passe_hash_hex", "mdp3"}}.dump();
            const Reponse r = repondreConnexion(*banc.etat().etat, requete);
            ASSERT_EQ(r.statut, 200);
            jetons.push_back(json::parse(r.corpsEntier())["token"]);
        }
        EXPECT_EQ(banc.commande(etatServeurWifi(banc.objets))["sessions"].size(), SESSIONS_MAX_PAR_COMPTE);
        EXPECT_LE(banc.etat()->sessions.size(), 2 * SESSIONS_MAX_PAR_COMPTE);
        attendreRefus(banc.get("/api/wifi/snapshot", jetons[1500 - SESSIONS_MAX_PAR_COMPTE - 1]), 401,
                      "Session fermée : ce compte a ouvert plus de 10 sessions. Reconnectez-vous.");
        EXPECT_EQ(banc.get("/api/wifi/snapshot", jetons.back()).statut, 200);
        EXPECT_EQ(banc.get("/api/wifi/snapshot", jetons[1500 - SESSIONS_MAX_PAR_COMPTE]).statut, 200);
        ecritures = banc.etat()->ecriture->ecritures();
        const auto secondes = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - debut).count();
        EXPECT_LE(ecritures, static_cast<std::size_t>(secondes) + 2) << secondes << " s";
        // Fin du processus : l'écriture qui attendait est faite avant la sortie.
        banc.etat()->ecriture.reset();
        EtatWifi relu;
        relu.identifiant_paquet = "com.kaloma.ptme";
        ASSERT_TRUE(chargerEtatWifi(relu));
        ASSERT_EQ(relu.sessions.size(), SESSIONS_MAX_PAR_COMPTE);
        EXPECT_EQ(relu.sessions.back()["token"], jetons.back());
    }
}

TEST(Securite, PremierAccesRefuseUnSelOuDesEmpreintesQuiNenSontPas) {
    Banc banc;
    const std::string sel(32, 'a'), pin(64, 'b'), mdp(64, 'c');
    const struct {
        std::string sel, pin, mdp;
    } cas[] = {
        {"x", pin, mdp}, {sel, "x", mdp}, {sel, pin, "x"}, {sel + "a", pin, mdp}, {sel, pin.substr(1), mdp},
        {std::string(32, 'A'), pin, mdp}, {sel, std::string(64, 'g'), mdp}, {sel, pin, std::string(63, 'c') + " "},
    };
    for (const auto& c : cas) {
        const auto r = banc.post("/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", "pin5"}, {"mot_de_passe_hash_hex", "mdp5"},
                                                     {"nouveau_sel_hex", c.sel}, {"nouveau_pin_hash_hex", c.pin}, {"nouveau_mdp_hash_hex", c.mdp}});
        EXPECT_EQ(r.statut, 400) << c.sel << " " << c.pin << " " << c.mdp;
    }
    EXPECT_EQ(banc.etat()->comptes[4]["sel_hex"], "sel-c5");
    EXPECT_TRUE(banc.etat()->sessions.empty());
    const auto r = banc.post("/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", "pin5"}, {"mot_de_passe_hash_hex", "mdp5"},
                                                 {"nouveau_sel_hex", sel}, {"nouveau_pin_hash_hex", pin}, {"nouveau_mdp_hash_hex", mdp}});
    EXPECT_EQ(r.statut, 200) << r.corps;
    EXPECT_EQ(banc.etat()->comptes[4]["sel_hex"], sel);
}

TEST(Securite, FichesBorneesPourQueLePosteResteEnvoyable) {
    Banc banc;
    const std::string jeton = banc.connecter("poste.deux", "pin1", "mdp1");
    const auto envoyer = [&](const std::string& op, const json& record) {
        return banc.post("/api/wifi/mutate", {{"op_uuid", op}, {"type", "upsert"}, {"table", "t"}, {"record", record}}, jeton);
    };
    // Imbrication qui passait la lecture (254) mais faisait refuser toute poussée suivante du poste.
    attendreRefus(envoyer("o1", fichierImbrique(254)), 400, "Fiche trop imbriquée : 32 niveaux au plus.");
    attendreRefus(envoyer("o2", fichierImbrique(33)), 400, "Fiche trop imbriquée : 32 niveaux au plus.");
    attendreRefus(envoyer("o3", {{"id", "gros"}, {"texte", std::string(256 * 1024, 'x')}}), 400, "Fiche trop volumineuse : 256 Kio au plus.");
    ASSERT_EQ(envoyer("o4", fichierImbrique(32)).statut, 200);
    ASSERT_EQ(envoyer("o5", {{"id", "moyen"}, {"texte", std::string(200 * 1024, 'x')}}).statut, 200);

    // Le poste renvoie tout ce qu'il a reçu dans son instantané : la poussée passe, la révocation suivante aussi.
    const json tirage = banc.commande(tirerMutationsWifi(banc.objets));
    json instantane = instantaneDeBase();
    for (const json& m : tirage["mutations"]) instantane["tables"]["t"].push_back(m["record"]);
    instantane["comptes"][0]["actif"] = false;
    EXPECT_EQ(banc.commande(majSnapshotWifi(banc.objets, instantane.dump()))["ok"], true);
    attendreRefus(banc.get("/api/wifi/snapshot", jeton), 401, "Session révoquée par le Propriétaire.");
}

TEST(Securite, DrapeauxDuPosteForcesAFaux) {
    Banc banc;
    const std::string jeton = banc.connecter("poste.deux", "pin1", "mdp1");
    const auto r = banc.post("/api/wifi/mutate",
                             {{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "t"},
                              {"record", {{"id", "r1"}, {"nom", "B"}, {"est_exemple", true}, {"est_formation", true}}}},
                             jeton);
    ASSERT_EQ(r.statut, 200) << r.corps;
    EXPECT_EQ(r.json()["record"]["est_exemple"], false);
    EXPECT_EQ(r.json()["record"]["est_formation"], false);
    const json tirage = banc.commande(tirerMutationsWifi(banc.objets));
    EXPECT_EQ(tirage["mutations"][0]["record"]["est_exemple"], false);
    EXPECT_EQ(banc.etat()->tables["t"][0]["est_exemple"], false);
}

TEST(Securite, DeconnecterTousLesAppareils) {
    Banc banc;
    const std::string a = banc.connecter("poste.deux", "pin1", "mdp1");
    const std::string b = banc.connecter("gest", "pin3", "mdp3");
    EXPECT_EQ(banc.commande(revoquerToutesSessionsWifi(banc.objets)), (json{{"ok", true}, {"revoquees", 2}}));
    for (const auto& jeton : {a, b}) attendreRefus(banc.get("/api/wifi/snapshot", jeton), 401, "Session révoquée par le Propriétaire.");
    EXPECT_EQ(banc.commande(etatServeurWifi(banc.objets))["sessions"], json::array());

    // Enregistré : un nouveau processus ne reprend aucune des deux.
    EtatWifi relu;
    relu.identifiant_paquet = "com.kaloma.ptme";
    ASSERT_TRUE(chargerEtatWifi(relu));
    EXPECT_TRUE(relu.sessions.empty());
    // Une nouvelle connexion reste possible.
    EXPECT_EQ(login(banc, "poste.deux", "pin1", "mdp1").statut, 200);
}

TEST(Securite, FichierEtatLisibleParLeSeulUtilisateur) {
    // Même avec un masque qui ouvrirait tout : fichier 0600, dossiers créés 0700.
    const mode_t avant = ::umask(0);
    Banc banc;
    banc.connecter("poste.deux", "pin1", "mdp1");
    ::umask(avant);
    struct stat infos {};
    ASSERT_EQ(::stat(banc.fichierEtat().c_str(), &infos), 0);
    EXPECT_EQ(infos.st_mode & 0777, 0600u);
    for (auto dossier = banc.fichierEtat().parent_path(); dossier != banc.donnees.chemin; dossier = dossier.parent_path()) {
        ASSERT_EQ(::stat(dossier.c_str(), &infos), 0);
        EXPECT_EQ(infos.st_mode & 0777, 0700u) << dossier;
    }
}

TEST(Securite, DemarrageIllisibleSignale) {
    // Instantané illisible : le serveur démarre sans comptes, et le dit.
    {
        Banc banc({}, false);
        const json statut = banc.commande(demarrerServeurWifi(banc.objets, tableVide, portLibre(10), "{\"comptes\": ["));
        EXPECT_TRUE(statut["actif"].get<bool>());
        EXPECT_TRUE(statut.value("alerte", std::string()).starts_with("Données du poste illisibles par le serveur Wi-Fi")) << statut;
    }
    // Fichier d'état abîmé : signalé ; un démarrage normal n'a pas d'alerte.
    {
        Banc banc({}, false);
        const json instantane = instantaneDeBase();
        EtatWifi pour_chemin;
        pour_chemin.identifiant_paquet = instantane["identifiant_paquet"];
        const auto chemin = cheminFichierEtat(pour_chemin);
        ASSERT_TRUE(chemin);
        std::filesystem::create_directories(chemin->parent_path());
        std::ofstream(*chemin) << "{\"sessions\": [";
        const json statut = banc.commande(demarrerServeurWifi(banc.objets, tableVide, portLibre(10), instantane.dump()));
        EXPECT_TRUE(statut.value("alerte", std::string()).starts_with("Fichier d'état du partage illisible")) << statut;
    }
    {
        Banc banc;
        EXPECT_FALSE(banc.commande(etatServeurWifi(banc.objets)).contains("alerte"));
    }
}
