// Serveur de la page de la fenêtre navigateur : le pont ne fait rien sans le jeton, le bon Host et la bonne Origin ;
// la page reçoit le script du pont ; les routes du partage et du pont ne se croisent pas.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>

#include "client_http.h"
#include "fenetre_navigateur.h"
#include "options.h"
#include "page_navigateur.h"
#include "serveur.h"
#include "systeme_navigateur.h"

namespace kaloma {
namespace {

using tests::analyserReponse;
using tests::echanger;
using tests::portLibre;

const std::string JETON(64, 'a');
const std::string TICKET(64, 'c');

// Vrai si une connexion TCP à cette adresse IPv4 et ce port aboutit.
bool connexionPossible(const std::string& ip, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    ::inet_pton(AF_INET, ip.c_str(), &adresse.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
    ::close(fd);
    return ok;
}

// Each test gets a fresh fixture: a registry holding the single command "compter", a server on a
// free port, and a RouteurPage that reads the test clock. The executions counter and the page
// tracker are how the tests show that a refused request reached neither the registry nor the
// presence tracking.
struct PageDeTest : ::testing::Test {
    RegistreCommandes registre;
    // Horloge des tests : le délai du ticket se franchit sans attendre.
    std::atomic<std::int64_t> secondes{0};
    // Incremented only inside the "compter" handler, so it counts the requests that actually ran
    // the command, not the requests the bridge answered.
    std::atomic<int> executions{0};
    // A zero grace delay means closing the last open page ends the tracking at once, which the
    // presence test relies on.
    SuiviPages suivi{std::chrono::milliseconds(0)};
    std::atomic<bool> actif{false};
    std::unique_ptr<ServeurLan> serveur;
    std::shared_ptr<const RouteurPage> routeur;
    std::uint16_t port = 0;

    void SetUp() override {
        // The declared "texte" argument is checked before the handler runs: a request without it
        // gets "Argument manquant : texte" and leaves executions unchanged, as the first test
        // shows.
        registre.enregistrer("compter", {{"texte", TypeArgument::Texte}}, [this](const nlohmann::json& a) {
            ++executions;
            return ResultatCommande::texte("reçu " + a.at("texte").get<std::string>());
        });
        serveur = std::make_unique<ServeurLan>(actif);
        port = portLibre();
        // Maps the atomic seconds to a steady_clock time point counted from the clock's epoch, so
        // setting secondes = N makes the router see N seconds pass with no sleep. The fixture
        // starts at 0, so the ticket's age is simply secondes.
        const auto horloge = [this] { return std::chrono::steady_clock::time_point(std::chrono::seconds(secondes.load())); };
        // The router receives the chosen port, and the tests show that a Host or Origin naming
        // another port or host is refused.
        routeur = std::make_shared<const RouteurPage>(registre, port, TICKET, JETON, suivi, horloge);
        // The server listens on the loopback only (checked further down), and a failed open stops
        // the test here with the server's error text.
        const auto r = serveur->ouvrirServeurLocal(port, routeur);
        ASSERT_EQ(r.issue, IssueOuverture::Ouvert) << r.erreur;
    }
    void TearDown() override { serveur.reset(); }

    // The only Host value the router accepts: "localhost" with the same port is refused.
    std::string hote() const { return "127.0.0.1:" + std::to_string(port); }
    std::string origine() const { return "http://" + hote(); }

    // Content-Length is the byte size of the body, so the two-byte UTF-8 "é" in COMMANDE is
    // counted correctly. An exchange that returns nothing is parsed as an empty response.
    tests::ReponseHttp poster(const std::string& chemin, const std::string& entetes, const std::string& corps) {
        const auto brute = echanger(port, "POST " + chemin + " HTTP/1.1\r\n" + entetes + "Content-Length: " +
                                              std::to_string(corps.size()) + "\r\n\r\n" + corps);
        return analyserReponse(brute.value_or(""));
    }
    // The three headers the bridge requires together; each ends in CRLF so poster can append
    // Content-Length directly.
    std::string entetesValides() const {
        return "Host: " + hote() + "\r\nOrigin: " + origine() + "\r\nX-Kaloma-Jeton: " + JETON + "\r\n";
    }
    tests::ReponseHttp echangerTicket(const std::string& ticket, const std::string& entetes) {
        return poster("/__kaloma/session", entetes, R"({"ticket":")" + ticket + "\"}");
    }
    // Host and Origin without the token: what the page has before it trades its ticket for the
    // token.
    std::string entetesPage() const { return "Host: " + hote() + "\r\nOrigin: " + origine() + "\r\n"; }
};

constexpr const char* COMMANDE = R"({"commande":"compter","arguments":{"texte":"é"}})";

// Only the first call runs the handler. A missing argument and an unknown command come back as
// ok:false in the body, so executions ends at exactly 1.
TEST_F(PageDeTest, LePontRepondCommeLaConsoleAvecLeJetonLHoteEtLOrigine) {
    auto r = poster("/__kaloma/commande", entetesValides(), COMMANDE);
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.corps, R"({"ok":true,"resultat":"reçu é"})");
    r = poster("/__kaloma/commande", entetesValides(), R"({"commande":"compter","arguments":{}})");
    EXPECT_EQ(r.corps, R"({"ok":false,"erreur":"Argument manquant : texte"})");
    r = poster("/__kaloma/commande", entetesValides(), R"({"commande":"inconnue"})");
    EXPECT_EQ(r.corps, R"({"ok":false,"erreur":"Commande inconnue : inconnue"})");
    EXPECT_EQ(executions.load(), 1);
}

// Each case changes exactly one thing from the valid header set. A repeated token is refused even
// when the good one comes first, and so is a repeated Host.
TEST_F(PageDeTest, SansLeBonJetonHoteOuOrigineRienNEstExecute) {
    const std::string h = "Host: " + hote() + "\r\n";
    const std::string o = "Origin: " + origine() + "\r\n";
    const std::string j = "X-Kaloma-Jeton: " + JETON + "\r\n";
    const struct {
        const char* cas;
        std::string entetes;
    } cas[] = {
        {"sans jeton", h + o},
        {"jeton faux", h + o + "X-Kaloma-Jeton: " + std::string(64, 'b') + "\r\n"},
        {"jeton tronqué", h + o + "X-Kaloma-Jeton: " + JETON.substr(1) + "\r\n"},
        {"jeton en Bearer", h + o + "Authorization: Bearer " + JETON + "\r\n"},
        {"jeton répété", h + o + j + "X-Kaloma-Jeton: " + std::string(64, 'b') + "\r\n"},
        {"sans Host", o + j},
        {"Host localhost", "Host: localhost:" + std::to_string(port) + "\r\n" + o + j},
        {"Host d'un rebond DNS", "Host: exemple.test:" + std::to_string(port) + "\r\n" + o + j},
        {"Host répété", h + "Host: exemple.test\r\n" + o + j},
        {"sans Origin", h + j},
        {"Origin d'un autre site", h + "Origin: http://exemple.test\r\n" + j},
        {"Origin d'un autre port", h + "Origin: http://127.0.0.1:1\r\n" + j},
        {"Origin nulle", h + "Origin: null\r\n" + j},
    };
    // The same header sets are sent to the presence route, which enforces the same rules.
    for (const auto& c : cas) {
        const auto r = poster("/__kaloma/commande", c.entetes, COMMANDE);
        EXPECT_EQ(r.statut, 403) << c.cas;
        EXPECT_NE(r.corps.find("\"ok\":false"), std::string::npos) << c.cas << " : " << r.corps;
        // La présence suit les mêmes règles.
        EXPECT_EQ(poster("/__kaloma/presence", c.entetes, R"({"page":"p","etat":"fermee"})").statut, 403) << c.cas;
    }
    EXPECT_EQ(executions.load(), 0);
    // No refused presence request reached the tracker, so it has no end recorded.
    EXPECT_FALSE(suivi.finAtteinte().has_value());
}

// The four refusals (wrong ticket, no Origin, foreign Origin, foreign Host) come before the good
// exchange, which proves that a refused attempt does not use up the ticket. The exchange succeeds
// once only, the second answer never contains the token, and the ticket is not accepted as a
// token.
TEST_F(PageDeTest, LeTicketSEchangeUneSeuleFoisContreLeJeton) {
    // Un ticket faux, ou sans l'Origin de la page, ne consomme pas le vrai.
    EXPECT_EQ(echangerTicket(std::string(64, 'd'), entetesPage()).statut, 403);
    EXPECT_EQ(echangerTicket(TICKET, "Host: " + hote() + "\r\n").statut, 403);
    EXPECT_EQ(echangerTicket(TICKET, "Host: " + hote() + "\r\nOrigin: http://exemple.test\r\n").statut, 403);
    EXPECT_EQ(echangerTicket(TICKET, "Host: exemple.test:" + std::to_string(port) + "\r\nOrigin: " + origine() + "\r\n").statut, 403);
    const auto r = echangerTicket(TICKET, entetesPage());
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.corps, R"({"jeton":")" + JETON + "\"}");
    // Second échange (un autre utilisateur qui a lu la ligne de commande, l'historique) : refusé.
    const auto encore = echangerTicket(TICKET, entetesPage());
    EXPECT_EQ(encore.statut, 403);
    EXPECT_EQ(encore.corps.find(JETON), std::string::npos);
    // Le ticket n'est pas un jeton : il n'ouvre pas le pont.
    EXPECT_EQ(poster("/__kaloma/commande", entetesPage() + "X-Kaloma-Jeton: " + TICKET + "\r\n", COMMANDE).statut, 403);
    EXPECT_EQ(executions.load(), 0);
}

// Boundary trace: at an age equal to DUREE_TICKET_PAGE the ticket is refused, at one second less
// it is accepted, so the lifetime excludes its end. The refused attempt runs first and does not
// consume the ticket.
TEST_F(PageDeTest, LeTicketMeurtApresSoixanteSecondes) {
    secondes = DUREE_TICKET_PAGE.count();
    EXPECT_EQ(echangerTicket(TICKET, entetesPage()).statut, 403);
    // Témoin : une seconde plus tôt, le même ticket était bon.
    secondes = DUREE_TICKET_PAGE.count() - 1;
    EXPECT_EQ(echangerTicket(TICKET, entetesPage()).statut, 200);
}

// The first ticket is consumed before the renewal.
TEST_F(PageDeTest, UneAdresseRelanceePorteUnTicketNeufEtLAncienResteMort) {
    ASSERT_EQ(echangerTicket(TICKET, entetesPage()).statut, 200);
    // Second lancement bien plus tard, sans fenêtre à ramener : le navigateur reçoit une adresse à ticket neuf.
    secondes = 10 * DUREE_TICKET_PAGE.count();
    const std::string neuf(64, 'e');
    // The new ticket is accepted at 10 × DUREE_TICKET_PAGE, so its lifetime counts from the clock
    // at renewal time, not from start-up. The old ticket stays refused, and the new one also works
    // only once.
    routeur->renouvelerTicket(neuf);
    EXPECT_EQ(echangerTicket(TICKET, entetesPage()).statut, 403);
    const auto r = echangerTicket(neuf, entetesPage());
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.corps, R"({"jeton":")" + JETON + "\"}");
    EXPECT_EQ(echangerTicket(neuf, entetesPage()).statut, 403);
}

// Only headers are sent while 60000000 body bytes are announced, yet a status comes back, so these
// checks happen before the body is read.
TEST_F(PageDeTest, UnRefusSurLesEntetesPartAvantLeCorps) {
    // Tête d'un gros envoi sans jeton : la réponse arrive sans qu'un octet du corps soit envoyé.
    for (const std::string chemin : {"/__kaloma/commande", "/__kaloma/presence"}) {
        const auto brute = echanger(port, "POST " + chemin + " HTTP/1.1\r\n" + entetesPage() +
                                                             "Content-Length: 60000000\r\n\r\n");
        EXPECT_EQ(analyserReponse(brute.value_or("")).statut, 403) << chemin;
    }
    // On the session route, with a good Host and Origin but no token needed, the announced size
    // alone triggers 413.
    const auto session = echanger(port, "POST /__kaloma/session HTTP/1.1\r\n" + entetesPage() +
                                                          "Content-Length: 60000000\r\n\r\n");
    EXPECT_EQ(analyserReponse(session.value_or("")).statut, 413);
    // With a foreign Host the same oversized request gets 403 rather than 413, so the Host check
    // comes before the size check.
    const auto rebond = echanger(port, "POST /__kaloma/session HTTP/1.1\r\nHost: exemple.test\r\nOrigin: " +
                                                         origine() + "\r\nContent-Length: 60000000\r\n\r\n");
    EXPECT_EQ(analyserReponse(rebond.value_or("")).statut, 403);
    EXPECT_EQ(executions.load(), 0);
}

TEST_F(PageDeTest, LaPageRecoitLeScriptDuPontEtLesAutresRoutesSontFermees) {
    const auto get = [this](const std::string& cible, const std::string& h) {
        return analyserReponse(echanger(port, "GET " + cible + " HTTP/1.1\r\nHost: " + h + "\r\n\r\n").value_or(""));
    };
    const auto page = get("/", hote());
    EXPECT_EQ(page.statut, 200);
    EXPECT_NE(page.corps.find("<head><script src=\"/__kaloma/pont.js\"></script>"), std::string::npos);
    EXPECT_NE(page.corps.find("translate=\"no\""), std::string::npos);
    EXPECT_NE(page.corps.find(R"(<meta name="google" content="notranslate" />)"), std::string::npos);
    // The page served is not the one used by local network collaborators.
    EXPECT_EQ(page.corps.find("kaloma-wifi-host"), std::string::npos);  // pas la page des collaborateurs
    const auto script = get("/__kaloma/pont.js", hote());
    EXPECT_EQ(script.statut, 200);
    EXPECT_NE(script.corps.find("__KALOMA_INVOKE__"), std::string::npos);
    EXPECT_NE(script.corps.find("pagehide"), std::string::npos);
    EXPECT_NE(script.corps.find("__KALOMA_FENETRE_SANS_JETON__"), std::string::npos);
    // A foreign Host is refused for plain GETs too, not only on the bridge.
    EXPECT_EQ(get("/", "exemple.test").statut, 403);
    // Routes of the local network API are not served here (404).
    EXPECT_EQ(get("/api/wifi/info", hote()).statut, 404);
    // The command route answers only POST (405).
    EXPECT_EQ(get("/__kaloma/commande", hote()).statut, 405);

    // Le serveur du réseau local, lui, ne connaît pas le pont.
    std::atomic<bool> actif_lan{false};
    ServeurLan lan(actif_lan);
    std::uint16_t port_lan = 0;
    // A local network router whose API handler always replies "{}", used to show that the bridge
    // routes do not exist on that server.
    auto routeur = std::make_shared<const Routeur>(chercherFichierEmbarque, [](RouteApi, const Requete&, const Repondre& r) {
        r(Reponse::texte(200, TYPE_JSON, "{}"));
    });
    // The callback records the port the server actually opened, which is the one used by the
    // requests that follow.
    ASSERT_EQ(lan.ouvrirServeur(portLibre(10), routeur, [&](const std::string&, std::uint16_t p) { port_lan = p; }).issue,
              IssueOuverture::Ouvert);
    // Origin de la page : le serveur du réseau local la refuse d'emblée ; sans elle, la route n'existe pas.
    const std::string lan_hote = "Host: 127.0.0.1:" + std::to_string(port_lan) + "\r\n";
    // With the page's Origin the local network server refuses at once (403), before any routing.
    EXPECT_EQ(analyserReponse(echanger(port_lan, "POST /__kaloma/commande HTTP/1.1\r\n" + lan_hote + "Origin: " + origine() +
                                                     "\r\nX-Kaloma-Jeton: " + JETON + "\r\nContent-Length: 2\r\n\r\n{}")
                                  .value_or(""))
                  .statut,
              403);
    // Without Origin the request is routed, and the command route is unknown there (405).
    const auto pont_lan = analyserReponse(echanger(port_lan, "POST /__kaloma/commande HTTP/1.1\r\n" + lan_hote +
                                                                 "X-Kaloma-Jeton: " + JETON + "\r\nContent-Length: " +
                                                                 std::to_string(std::strlen(COMMANDE)) + "\r\n\r\n" + COMMANDE)
                                                  .value_or(""));
    EXPECT_EQ(pont_lan.statut, 405);
    // The file served under that path on the local network server does not contain the bridge
    // script.
    EXPECT_EQ(analyserReponse(echanger(port_lan, "GET /__kaloma/pont.js HTTP/1.1\r\n" + lan_hote + "\r\n").value_or("")).corps.find("__KALOMA_INVOKE__"),
              std::string::npos);
    EXPECT_EQ(executions.load(), 0);
    actif_lan.store(false);
}

// The announced length is one byte over TAILLE_MAX_CORPS_PONT while the headers are valid, so only
// the size can cause the 413.
TEST_F(PageDeTest, UnCorpsAuDelaDuPlafondEstRefuseSansExecution) {
    // Longueur annoncée au-delà du plafond, corps coupé par la fermeture : rien n'est exécuté.
    const auto brute = echanger(port,
                                "POST /__kaloma/commande HTTP/1.1\r\n" + entetesValides() + "Content-Length: " +
                                    std::to_string(TAILLE_MAX_CORPS_PONT + 1) + "\r\n\r\n" + COMMANDE,
                                true);
    const auto r = analyserReponse(brute.value_or(""));
    EXPECT_EQ(r.statut, 413);
    EXPECT_NE(r.corps.find("trop volumineux"), std::string::npos);
    EXPECT_EQ(executions.load(), 0);
}

TEST_F(PageDeTest, LeServeurDeLaPageNEcouteQueSurLaBoucleLocale) {
    // When the machine has no address other than the loopback, nothing can be checked and the test
    // is skipped.
    const std::string adresse = trouverAdresseLocale();
    if (adresse == "127.0.0.1") GTEST_SKIP() << "aucune adresse hors de la boucle locale sur cette machine";
    EXPECT_FALSE(connexionPossible(adresse, port)) << adresse;
    EXPECT_TRUE(connexionPossible("127.0.0.1", port));
}

// Trace: a opens then closes, and b opens; b is still present, so there is no end. The unknown
// state "partie" gets 400 and changes nothing. Once b closes, with zero grace, the end is
// PagesFermees at once.
TEST_F(PageDeTest, LaPresenceDeLaPageSuitFermetureEtRechargement) {
    const auto presence = [this](const std::string& page, const std::string& etat) {
        return poster("/__kaloma/presence", entetesValides(), R"({"page":")" + page + R"(","etat":")" + etat + "\"}").statut;
    };
    EXPECT_EQ(presence("a", "ouverte"), 200);
    // Rechargement : l'ancienne page part, la nouvelle arrive ; délai de grâce nul, la fin serait immédiate.
    EXPECT_EQ(presence("a", "fermee"), 200);
    EXPECT_EQ(presence("b", "ouverte"), 200);
    EXPECT_FALSE(suivi.finAtteinte().has_value());
    EXPECT_EQ(poster("/__kaloma/presence", entetesValides(), R"({"page":"b","etat":"partie"})").statut, 400);
    EXPECT_EQ(presence("b", "fermee"), 200);
    EXPECT_EQ(suivi.finAtteinte(), SuiviPages::Fin::PagesFermees);
}

// From these cases, the first constructor argument is the grace delay after the last page closes.
// The second is how long to wait for a page after navigateurTermine before ending with
// NavigateurTermine. attendreFin blocks until an end is reached.
TEST(SuiviPages, FinParLaPresenceDesPagesParUnArretOuApresLeDelaiDeGrace) {
    // Le processus lancé a confié l'adresse à un navigateur déjà ouvert (code 24) : la page arrive ensuite
    // et seule sa fermeture compte.
    SuiviPages remise(std::chrono::milliseconds(0), std::chrono::hours(1));
    remise.navigateurTermine();
    EXPECT_FALSE(remise.finAtteinte().has_value());
    remise.pageOuverte("p");
    EXPECT_FALSE(remise.finAtteinte().has_value());
    remise.pageFermee("p");
    EXPECT_EQ(remise.attendreFin(), SuiviPages::Fin::PagesFermees);

    // Une page déjà là : la fin du processus lancé ne termine rien.
    SuiviPages page_la(std::chrono::hours(1), std::chrono::milliseconds(0));
    page_la.pageOuverte("p");
    page_la.navigateurTermine();
    EXPECT_FALSE(page_la.finAtteinte().has_value());

    // Aucune page dans le délai d'attente après la fin du processus : la fenêtre n'est jamais venue.
    SuiviPages sans_page(std::chrono::hours(1), std::chrono::milliseconds(200));
    const auto depart = std::chrono::steady_clock::now();
    sans_page.navigateurTermine();
    EXPECT_FALSE(sans_page.finAtteinte().has_value());
    EXPECT_EQ(sans_page.attendreFin(), SuiviPages::Fin::NavigateurTermine);
    EXPECT_GE(std::chrono::steady_clock::now() - depart, std::chrono::milliseconds(200));

    SuiviPages arret(std::chrono::hours(1));
    arret.arreter();
    EXPECT_EQ(arret.attendreFin(), SuiviPages::Fin::ArretDemande);

    // Deux pages (deux fenêtres) : la fermeture d'une seule ne termine rien.
    SuiviPages deux(std::chrono::milliseconds(0));
    deux.pageOuverte("a");
    deux.pageOuverte("b");
    deux.pageFermee("a");
    EXPECT_FALSE(deux.finAtteinte().has_value());
    deux.pageFermee("b");
    EXPECT_EQ(deux.attendreFin(), SuiviPages::Fin::PagesFermees);

    // Le délai de grâce est attendu, puis la fin arrive d'elle-même.
    SuiviPages grace(std::chrono::milliseconds(200));
    grace.pageOuverte("a");
    const auto debut = std::chrono::steady_clock::now();
    grace.pageFermee("a");
    EXPECT_FALSE(grace.finAtteinte().has_value());
    EXPECT_EQ(grace.attendreFin(), SuiviPages::Fin::PagesFermees);
    EXPECT_GE(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(200));
}

TEST(FenetreNavigateur, PortArgumentsEtProfil) {
    // A null value, empty text, 0, values above 65535, trailing characters, a sign or a leading
    // space all fall back to PORT_FENETRE_NAVIGATEUR.
    EXPECT_EQ(portFenetreNavigateur(nullptr), PORT_FENETRE_NAVIGATEUR);
    for (const char* invalide : {"", "0", "65536", "80x", "-1", " 80"}) {
        EXPECT_EQ(portFenetreNavigateur(invalide), PORT_FENETRE_NAVIGATEUR) << invalide;
    }
    EXPECT_EQ(portFenetreNavigateur("51234"), 51234);

    ConfigurationApplication configuration;
    const std::string ticket(64, 'f');
    // The profile lives under <base>/KALOMA/<identifiant>/profil-fenetre; the default
    // configuration identifier gives com.kaloma.ptme here.
    const auto profil = dossierProfilFenetre("/données locales", configuration.identifiant);
    EXPECT_EQ(profil, std::filesystem::path("/données locales/KALOMA/com.kaloma.ptme/profil-fenetre"));
    // The ticket sits after "#" in the URL, a fragment a browser does not send in HTTP requests.
    // The profile directory is passed as is.
    const auto arguments = argumentsNavigateur(47800, ticket, profil, configuration);
    const std::vector<std::string> attendus = {
        "--app=http://127.0.0.1:47800/#ticket=" + ticket,
        "--user-data-dir=/données locales/KALOMA/com.kaloma.ptme/profil-fenetre",
        "--no-first-run",
        "--no-default-browser-check",
        "--window-size=1200,800",
        "--disable-backgrounding-occluded-windows",
        "--disable-renderer-backgrounding",
        "--disable-background-timer-throttling",
    };
    EXPECT_EQ(arguments, attendus);
}

TEST(FenetreNavigateur, PortNoteDuCompte) {
    // The process id in the folder name keeps concurrent test runs from sharing a file.
    const auto dossier = std::filesystem::temp_directory_path() / ("kaloma-port-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    const auto fichier = dossier / FICHIER_PORT_FENETRE;
    EXPECT_EQ(lirePortFenetre(fichier), std::nullopt) << "fichier absent";
    const struct {
        const char* contenu;
        std::optional<std::uint16_t> port;
    } cas[] = {
        {"47800\n", 47800}, {"47899", 47899}, {"47801\r\n", 47801},
        // Hors de la plage, illisible, vide : un nouveau choix sera fait.
        {"47799\n", std::nullopt}, {"47900\n", std::nullopt}, {"80\n", std::nullopt}, {"abc\n", std::nullopt},
        {"", std::nullopt}, {"478000\n", std::nullopt},
    };
    for (const auto& c : cas) {
        // The temporary stream is flushed and closed at the end of the statement, before the read.
        // Binary mode writes "\r\n" unchanged.
        std::ofstream(fichier, std::ios::binary | std::ios::trunc) << c.contenu;
        EXPECT_EQ(lirePortFenetre(fichier), c.port) << c.contenu;
    }
    std::filesystem::remove_all(dossier);
    EXPECT_EQ(dossierCompteFenetre("/d", "com.kaloma.ptme"), std::filesystem::path("/d/KALOMA/com.kaloma.ptme"));
}

TEST(FenetreNavigateur, ProgrammeQuiTientLePortNomme) {
    // The zeroed address has port 0, so bind lets the system choose a free loopback port, which
    // getsockname reads back.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    socklen_t taille = sizeof adresse;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &taille);
    // Nom court du noyau (15 caractères au plus).
    EXPECT_EQ(programmeSurLePort(ntohs(adresse.sin_port)), "« tests_hote_navi » (processus " + std::to_string(::getpid()) + ")");
    ::close(fd);
    // Once the socket is closed nobody holds the port and the answer is an empty string.
    EXPECT_EQ(programmeSurLePort(ntohs(adresse.sin_port)), "");
}

// A path may be given as the next argument or after "="; an empty or missing path is an error. An
// unknown option after a valid one keeps the path and reports that option.
TEST(FenetreNavigateur, OptionNavigateur) {
    const struct {
        std::vector<std::string> arguments;
        std::string navigateur;
        std::string erreur;
    } cas[] = {
        {{"--navigateur", "/usr/bin/chromium"}, "/usr/bin/chromium", ""},
        {{"--navigateur=C:\\Program Files\\Edge\\msedge.exe"}, "C:\\Program Files\\Edge\\msedge.exe", ""},
        {{"--navigateur"}, "", "Option --navigateur : chemin du navigateur attendu"},
        {{"--navigateur="}, "", "Option --navigateur : chemin du navigateur attendu"},
        {{"--navigateur", "nav", "--autre"}, "nav", "Option inconnue : --autre"},
        {{}, "", ""},
    };
    for (const auto& c : cas) {
        const Options o = lireOptions(c.arguments);
        EXPECT_EQ(o.navigateur, c.navigateur) << c.navigateur;
        EXPECT_EQ(o.erreur, c.erreur) << c.navigateur;
    }
}

// The script goes right after "<head>" when there is one, otherwise at the very start of the
// document.
TEST(FenetreNavigateur, AjoutDuScriptEnTeteDeLaPage) {
    EXPECT_EQ(ajouterScriptPont("<html><head><title>t</title></head></html>"),
              "<html><head><script src=\"/__kaloma/pont.js\"></script><title>t</title></head></html>");
    EXPECT_EQ(ajouterScriptPont("<p>x</p>"), "<script src=\"/__kaloma/pont.js\"></script><p>x</p>");
}

}  // namespace
}  // namespace kaloma
