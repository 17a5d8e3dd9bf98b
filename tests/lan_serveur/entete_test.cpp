// Analyse de la tête de requête et décodage des chemins : fonctions pures, par tables de cas.
#include "limites.h"
#include "reponse.h"
#include "requete.h"
#include "routage.h"
#include "url.h"

#include <gtest/gtest.h>
#include <random>

using namespace kaloma;

TEST(Entete, IssuesSelonLesOctetsRecus) {
    struct Cas {
        std::string octets;
        IssueEntete attendue;
    };
    // A head is complete only when "\r\n\r\n" is there. A first line needs at least a method and a
    // path. Up to TAILLE_MAX_ENTETE bytes with no end are incomplete, and one more byte is too
    // large, unless the end has already arrived.
    const std::vector<Cas> cas{
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", IssueEntete::Complete},
        {"GET / HTTP/1.1\r\nHost: x\r\n", IssueEntete::Incomplete},
        {"GET / HTTP/1.1\n\n", IssueEntete::Incomplete},  // seul "\r\n\r\n" termine la tête
        {"", IssueEntete::Incomplete},
        {"\r\n\r\n", IssueEntete::Malformee},
        {"GET\r\n\r\n", IssueEntete::Malformee},
        {"   \t \r\nHost: x\r\n\r\n", IssueEntete::Malformee},
        {"GET /\r\n\r\n", IssueEntete::Complete},  // la version n'est pas examinée
        {std::string(TAILLE_MAX_ENTETE, 'a'), IssueEntete::Incomplete},
        {std::string(TAILLE_MAX_ENTETE + 1, 'a'), IssueEntete::TropGrande},
        // La fin arrive dans la dernière lecture permise : la tête est complète.
        {"GET / HTTP/1.1\r\nX: " + std::string(TAILLE_MAX_ENTETE, 'b') + "\r\n\r\n", IssueEntete::Complete},
    };
    for (const auto& c : cas) {
        // Only the first 60 bytes are printed so that messages stay short on the large cases.
        EXPECT_EQ(analyserEntete(c.octets).issue, c.attendue) << c.octets.substr(0, 60);
    }
}

TEST(Entete, LigneDeRequeteCheminEtRequete) {
    // Extra spaces between the parts of the request line are allowed. The path is decoded, while
    // the query is kept raw after the first '?'.
    const auto e = analyserEntete("POST  /api/wifi/salt?identifiant=%20a%20&x=1   HTTP/1.1\r\n\r\ncorps");
    ASSERT_EQ(e.issue, IssueEntete::Complete);
    EXPECT_EQ(e.requete.methode, "POST");
    EXPECT_EQ(e.requete.chemin, "/api/wifi/salt");
    EXPECT_EQ(e.requete.requete, "identifiant=%20a%20&x=1");  // non décodée
    // `fin_entete` is the offset just past the blank line, so the text from there on is the body.
    EXPECT_EQ(std::string_view("POST  /api/wifi/salt?identifiant=%20a%20&x=1   HTTP/1.1\r\n\r\ncorps").substr(e.fin_entete), "corps");

    const auto sans_requete = analyserEntete("GET /a%2Fb?\r\n\r\n");
    // A '?' with nothing after it gives an empty query, and %2F in the path becomes a real '/'.
    EXPECT_EQ(sans_requete.requete.chemin, "/a/b");
    EXPECT_EQ(sans_requete.requete.requete, "");
    // Octets invalides dans la tête : remplacés, la requête reste lisible.
    const auto invalide = analyserEntete("GET /\xff\xfe.js HTTP/1.1\r\nX-\xc3: \xe2\x82\r\n\r\n");
    ASSERT_EQ(invalide.issue, IssueEntete::Complete);
    // Each invalid byte becomes the replacement character EF BF BD, so the two bytes give two of
    // them.
    EXPECT_EQ(invalide.requete.chemin, "/\xEF\xBF\xBD\xEF\xBF\xBD.js");
}

TEST(Entete, JetonBearer) {
    struct Cas {
        std::string lignes;
        std::string jeton;
    };
    // The header name may be in any case, but the scheme must be "Bearer" or "bearer". Spaces
    // around the token are removed, and an empty token gives "". A later valid Bearer line
    // replaces an earlier one; another scheme leaves it in place.
    const std::vector<Cas> cas{
        {"Authorization: Bearer abc\r\n", "abc"},
        {"authorization:   bearer  abc \r\n", "abc"},  // nom en minuscules, espaces retirés
        {"AUTHORIZATION: Bearer abc\r\n", "abc"},
        {"Authorization: BEARER abc\r\n", ""},  // mot du schéma en capitales : ignoré
        {"Authorization: Basic abc\r\n", ""},
        {"Authorization: Bearer\r\n", ""},
        {"Authorization: Bearer \r\n", ""},
        {"Authorization: Bearer a\r\nAuthorization: Bearer b\r\n", "b"},  // le dernier l'emporte
        {"Authorization: Bearer a\r\nAuthorization: Basic b\r\n", "a"},  // un autre schéma ne l'efface pas
        {"Authorization Bearer a\r\n", ""},                             // ligne sans ":" ignorée
    };
    for (const auto& c : cas) {
        const auto e = analyserEntete("GET / HTTP/1.1\r\n" + c.lignes + "\r\n");
        ASSERT_EQ(e.issue, IssueEntete::Complete);
        EXPECT_EQ(e.requete.jeton, c.jeton) << c.lignes;
    }
}

TEST(Entete, LongueurDuCorps) {
    // Only ASCII digits with an optional leading '+' are read; anything else, including non-ASCII
    // digits, gives 0. A value above TAILLE_MAX_CORPS is capped at it, but a number that does not
    // fit in 64 bits gives 0.
    const std::vector<std::pair<std::string, std::uint64_t>> cas{
        {"10", 10},   {"+10", 10},  {"", 0},        {"+", 0},         {"-", 0},
        {"-5", 0},    {"1 0", 0},   {"0x10", 0},    {"1e3", 0},       {"١٢", 0},
        {"99999999", TAILLE_MAX_CORPS},             {"4194304", 4194304}, {"4194305", TAILLE_MAX_CORPS},
        {"18446744073709551615", TAILLE_MAX_CORPS},  // tient sur 64 bits : plafonné
        {"18446744073709551616", 0},                 // dépassement : 0
        {"99999999999999999999999999", 0},
    };
    for (const auto& [valeur, attendue] : cas) {
        EXPECT_EQ(lireLongueurContenu(valeur), attendue) << valeur;
    }
    const auto e = analyserEntete("POST / HTTP/1.1\r\ncontent-LENGTH:  +12 \r\n\r\n");
    // The header name may be in any case, and spaces around the value are removed before it is
    // read.
    EXPECT_EQ(e.longueur_corps, 12u);
}

TEST(Entete, DecoupageAleatoireDonneLeMemeResultat) {
    const std::string requete = "POST /api/wifi/mutate?x=1 HTTP/1.1\r\nAuthorization: Bearer jeton\r\nContent-Length: 3\r\n\r\nabc";
    // A fixed seed makes the 200 random splits the same on every run.
    std::mt19937 alea(42);
    for (int essai = 0; essai < 200; ++essai) {
        std::string tampon;
        std::size_t position = 0;
        EnteteAnalysee e;
        while (position < requete.size()) {
            const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 7)(alea);
            tampon += requete.substr(position, n);
            position += n;
            e = analyserEntete(tampon);
            // Stopping at the first result other than Incomplete makes a wrong Malformee or
            // TropGrande on a partial head fail the ASSERT below.
            if (e.issue != IssueEntete::Incomplete) break;
        }
        ASSERT_EQ(e.issue, IssueEntete::Complete);
        EXPECT_EQ(e.requete.jeton, "jeton");
        EXPECT_EQ(e.longueur_corps, 3u);
        EXPECT_EQ(e.requete.chemin, "/api/wifi/mutate");
    }
}

TEST(DecoderUrl, Table) {
    // '+' becomes a space, and hex digits may be in either case. A '%' without two hex digits
    // after it is kept as is; "%%41" keeps the first '%' and decodes "%41". Bytes that are not
    // valid UTF-8 become EF BF BD, and %00 gives a NUL that is kept inside the string.
    const std::vector<std::pair<std::string, std::string>> cas{
        {"/icones/mode%2Dclair.svg", "/icones/mode-clair.svg"},
        {"/a+b.js", "/a b.js"},
        {"%zz", "%zz"},
        {"%", "%"},
        {"%4", "%4"},
        {"100%", "100%"},
        {"%2b%2B", "++"},
        {"%C3%A9", "\xC3\xA9"},
        {"%FF", "\xEF\xBF\xBD"},
        {"a%00b", std::string("a\0b", 3)},
        {"%%41", "%A"},
    };
    for (const auto& [entree, attendu] : cas) EXPECT_EQ(decoderUrl(entree), attendu) << entree;
}

TEST(Reponse, TeteExacte) {
    // Every head carries Cache-Control: no-store and Connection: close, and only these headers
    // appear, in this order.
    EXPECT_EQ(construireTete(200, TYPE_JSON, 12),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 12\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\n");
    const std::vector<std::pair<std::uint16_t, std::string>> raisons{
        {200, "OK"},        {204, "No Content"}, {400, "Bad Request"},        {401, "Unauthorized"},
        {403, "Forbidden"}, {404, "Not Found"},  {405, "Method Not Allowed"}, {409, "Conflict"},
        {500, "Internal Server Error"},         {418, "Internal Server Error"}};
    for (const auto& [statut, raison] : raisons) EXPECT_EQ(raisonStatut(statut), raison) << statut;
}

TEST(Page, MarqueurDuCollaborateur) {
    const std::string m(MARQUEUR_COLLABORATEUR);
    // The marker goes before every "</head>", and is added at the end when there is none,
    // including on empty input.
    EXPECT_EQ(marquerPage("<head></head><b></head>"), "<head>" + m + "</head><b>" + m + "</head>");
    EXPECT_EQ(marquerPage("<p>sans tete</p>"), "<p>sans tete</p>" + m);
    EXPECT_EQ(marquerPage(""), m);
}

TEST(Routage, TableDesRoutesApi) {
    // Method and path must match exactly: a lowercase method or a trailing slash finds no route.
    EXPECT_EQ(routeApi("GET", "/api/wifi/info"), RouteApi::Info);
    EXPECT_EQ(routeApi("POST", "/api/wifi/mutate"), RouteApi::Mutate);
    EXPECT_EQ(routeApi("GET", "/api/wifi/login"), std::nullopt);  // méthode comparée exactement
    EXPECT_EQ(routeApi("get", "/api/wifi/info"), std::nullopt);
    EXPECT_EQ(routeApi("GET", "/api/wifi/info/"), std::nullopt);
}
