// Attaques depuis le Wi-Fi : deviner un secret, énumérer les noms, se connecter comme propriétaire,
// bloquer les poussées du poste, poser les drapeaux du poste, garder l'accès après une coupure générale.
#include "banc.h"
#include "fichier_etat.h"
#include "limiteur_essais.h"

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

TEST(Securite, CompteRalentiApresCinqEchecs) {
    Banc banc;
    Horloge horloge;
    horloge.brancher(banc);
    for (int i = 0; i < 5; ++i) attendreRefus(login(banc, "gest", "faux-" + std::to_string(i), "mdp3"), 401, REFUS);
    // Sixième essai, même juste : répondu 429 sans être évalué.
    attendreRefus(login(banc, "gest", "pin3", "mdp3"), 429, message429(1));
    EXPECT_EQ(banc.etat()->sessions.size(), 0u);
    // Un autre compte depuis la même adresse n'est pas touché.
    EXPECT_EQ(login(banc, "poste.deux", "pin1", "mdp1").statut, 200);

    // Délais croissants : 1 minute, puis 2 après l'échec suivant.
    horloge.ms += MINUTE_MS;
    attendreRefus(login(banc, "gest", "faux", "mdp3"), 401, REFUS);
    attendreRefus(login(banc, "gest", "pin3", "mdp3"), 429, message429(2));
    horloge.ms += 2 * MINUTE_MS - 1;
    attendreRefus(login(banc, "gest", "pin3", "mdp3"), 429, message429(1));
    horloge.ms += 1;
    EXPECT_EQ(login(banc, "gest", "pin3", "mdp3").statut, 200);
    // Le succès remet le compteur du compte à zéro : quatre échecs de suite sont de nouveau évalués.
    for (int i = 0; i < 4; ++i) attendreRefus(login(banc, "gest", "faux", "mdp3"), 401, REFUS);
    EXPECT_EQ(login(banc, "gest", "pin3", "mdp3").statut, 200);
}

TEST(Securite, AdresseRalentieApresVingtEchecs) {
    Banc banc;
    Horloge horloge;
    horloge.brancher(banc);
    // Vingt noms différents (chacun sous son seuil), puis codes d'invitation : tout compte pour l'adresse.
    for (int i = 0; i < 15; ++i) attendreRefus(login(banc, "nom" + std::to_string(i), "x"), 401, REFUS);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rejoindre(banc, "FAUX" + std::to_string(i)).statut, 404);
    attendreRefus(login(banc, "gest", "pin3", "mdp3"), 429, message429(1));
    // Fenêtre de 10 minutes : des essais étalés ne bloquent pas.
    horloge.ms += 10 * MINUTE_MS;
    EXPECT_EQ(login(banc, "gest", "pin3", "mdp3").statut, 200);
}

TEST(Securite, CodesInvitationRalentis) {
    Banc banc;
    Horloge horloge;
    horloge.brancher(banc);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rejoindre(banc, std::to_string(100000 + i)).statut, 404);
    // Le bon code n'est pas évalué : ni nom, ni rôle, ni sel.
    attendreRefus(rejoindre(banc, "INV1"), 429, message429(1));
    EXPECT_EQ(banc.etat()->invitations[0]["statut"], "active");
    horloge.ms += MINUTE_MS;
    // Encore un faux dans la fenêtre : 2 minutes.
    EXPECT_EQ(rejoindre(banc, "999999").statut, 404);
    attendreRefus(rejoindre(banc, "INV1"), 429, message429(2));
    horloge.ms += 2 * MINUTE_MS;
    EXPECT_EQ(rejoindre(banc, "INV1").json()["identifiant"], "nouveau");
}

TEST(Limiteur, CodesFauxPlafonnesPourTousLesClients) {
    LimiteurEssais limiteur;
    std::uint64_t t = 1'000'000;
    limiteur.horloge = [&t] { return t; };
    // 100 téléphones, un code faux chacun : le 101e essai, d'une adresse neuve, attend.
    for (int i = 0; i < 100; ++i) {
        ASSERT_FALSE(limiteur.attenteCode("10.0.0." + std::to_string(i)).has_value()) << i;
        limiteur.echecCode("10.0.0." + std::to_string(i));
    }
    EXPECT_EQ(limiteur.attenteCode("10.0.1.1"), MINUTE_MS);
    t += MINUTE_MS / 2;
    EXPECT_EQ(limiteur.attenteCode("10.0.1.1"), MINUTE_MS / 2);
    t += MINUTE_MS / 2;
    EXPECT_FALSE(limiteur.attenteCode("10.0.1.1").has_value());
}

TEST(Limiteur, MemoireBorneeSansLibererUnBlocage) {
    LimiteurEssais limiteur;
    std::uint64_t t = 1'000'000;
    limiteur.horloge = [&t] { return t; };
    for (int i = 0; i < 5; ++i) limiteur.echecConnexion("10.0.0.1", "cible");
    ASSERT_TRUE(limiteur.attenteConnexion("10.0.0.2", "cible").has_value());
    // Inondation de noms et d'adresses inventés : les tables restent bornées, le compte visé reste bloqué.
    for (std::size_t i = 0; i < NB_MAX_ENTREES + 64; ++i) {
        t += 1;
        limiteur.echecConnexion("a" + std::to_string(i), "n" + std::to_string(i));
        limiteur.echecCode("c" + std::to_string(i));
    }
    EXPECT_LE(limiteur.entreesComptes(), NB_MAX_ENTREES);
    EXPECT_LE(limiteur.entreesAdresses(), NB_MAX_ENTREES);
    EXPECT_LE(limiteur.entreesCodes(), NB_MAX_ENTREES);
    EXPECT_TRUE(limiteur.attenteConnexion("10.0.0.3", "cible").has_value());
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
    const mode_t avant = ::umask(022);
    Banc banc;
    banc.connecter("poste.deux", "pin1", "mdp1");
    ::umask(avant);
    struct stat infos {};
    ASSERT_EQ(::stat(banc.fichierEtat().c_str(), &infos), 0);
    EXPECT_EQ(infos.st_mode & 0777, 0600u);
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
