// Routage et service des fichiers, sur un vrai serveur à l'écoute.
#include "client_http.h"
#include "hote_requete.h"
#include "routage.h"
#include "systeme.h"
#include "serveur_de_test.h"

#include <gtest/gtest.h>

#include <array>
#include <future>
#include <thread>

using namespace kaloma;
using namespace kaloma::tests;
using namespace std::chrono_literals;

namespace {

// Computed once at namespace scope; the page routes in the table below expect this marked page,
// while the lookup-fallback case expects the raw PAGE_TEST.
const std::string PAGE_MARQUEE = marquerPage(PAGE_TEST);

}  // namespace

// Each case sends one request and checks the status, the exact Content-Type, a Content-Length
// equal to the body actually received, the closing header block, and that no Access-Control header
// appears.
TEST(Routage, ReponsesSelonMethodeEtChemin) {
    ServeurDeTest s;
    struct Cas {
        std::string methode, cible;
        int statut;
        std::string type, corps;  // corps "" : non vérifié sauf pour 204
    };
    const std::string html = "text/html; charset=utf-8";
    // Some cases depend on decoding before lookup. "%2D" must become '-' to hit
    // "icones/mode-clair.svg". "/a+b.js" can only return "// a b" if '+' reaches the table as a
    // space, because only "a b.js" holds that body. "/rejoindre-equipe/" has no key of its own and
    // falls through to "index.html".
    const std::vector<Cas> cas{
        {"GET", "/", 200, html, PAGE_MARQUEE},
        {"GET", "/rejoindre-equipe?invite=ABC123", 200, html, PAGE_MARQUEE},
        {"GET", "/rejoindre-equipe/", 200, html, PAGE_MARQUEE},
        {"GET", "/modules/meres", 200, html, PAGE_MARQUEE},
        {"HEAD", "/modules/meres", 200, html, PAGE_MARQUEE},  // HEAD : même réponse, corps compris
        {"GET", "/api/wifi/login", 200, html, PAGE_MARQUEE},  // POST seulement : GET reçoit la page
        {"GET", "/assets/app.js", 200, "text/javascript", "console.log(1);"},
        {"GET", "/icones/mode%2Dclair.svg", 200, "image/svg+xml", "<svg/>"},
        {"GET", "/a+b.js", 200, "text/javascript", "// a b"},
        {"GET", "/photo-inconnue.png", 200, html, PAGE_TEST},  // repli de la recherche : page sans marqueur
        {"GET", "/assets/../index.html", 404, "text/plain", "Not Found"},
        {"GET", "/%2e%2e/x.js", 404, "text/plain", "Not Found"},
        {"PUT", "/api/wifi/mutate", 405, "text/plain", "Method Not Allowed"},
        {"POST", "/", 405, "text/plain", "Method Not Allowed"},
        {"get", "/", 405, "text/plain", "Method Not Allowed"},
        {"OPTIONS", "/api/wifi/mutate", 204, "text/plain", ""},
    };
    for (const auto& c : cas) {
        const auto r = requeter(s.port, c.methode, c.cible);
        EXPECT_EQ(r.statut, c.statut) << c.methode << " " << c.cible;
        // The type is bounded by CRLF on both sides, so "text/html" alone would not match a header
        // carrying a charset, and a longer type would not pass either.
        EXPECT_NE(r.tete.find("\r\nContent-Type: " + c.type + "\r\n"), std::string::npos) << c.cible << "\n" << r.tete;
        // Comparing against the received body size means a HEAD response must send the same bytes
        // it announces.
        EXPECT_NE(r.tete.find("\r\nContent-Length: " + std::to_string(r.corps.size()) + "\r\n"), std::string::npos) << c.cible;
        // Matched as one string, so Cache-Control and Connection must be the last two headers, in
        // that order, followed directly by the blank line.
        EXPECT_NE(r.tete.find("\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"), std::string::npos);
        EXPECT_EQ(r.tete.find("Access-Control"), std::string::npos);
        // An empty expected body normally skips the body check. For 204 the empty string is the
        // required body.
        if (!c.corps.empty() || c.statut == 204) {
            EXPECT_EQ(r.corps, c.corps) << c.methode << " " << c.cible;
        }
    }
}

// The fake API echoes the route, body, token and raw query as JSON, so each part of the request
// can be checked separately.
TEST(Routage, ApiRecoitCorpsJetonEtRequete) {
    ServeurDeTest s;
    // The fifth argument must come back as the "jeton" field.
    const auto r = requeter(s.port, "POST", "/api/wifi/mutate?a=%20b", "{\"x\":1}", "tok");
    ASSERT_EQ(r.statut, 200);
    const auto j = r.json();
    EXPECT_EQ(j["route"], static_cast<int>(RouteApi::Mutate));
    EXPECT_EQ(j["corps"], "{\"x\":1}");
    EXPECT_EQ(j["jeton"], "tok");
    // The query string is passed through undecoded ("%20" stays as is), whereas the path is
    // decoded before route matching.
    EXPECT_EQ(j["requete"], "a=%20b");
    // Le chemin est comparé une fois décodé.
    EXPECT_EQ(requeter(s.port, "GET", "/api/wifi/%69nfo").json()["route"], static_cast<int>(RouteApi::Info));
}

// Un gros fichier part par le noyau : mêmes octets pour un lecteur rapide, un lecteur lent et huit à la fois.
TEST(Routage, GrosFichierIntactQuelQueSoitLeLecteur) {
    ServeurDeTest s;
    // A plain request reads the whole multi-megabyte script in one go.
    const auto rapide = requeter(s.port, "GET", "/assets/gros.js");
    ASSERT_EQ(rapide.statut, 200);
    // Content-Length must announce the full script size, not the size of a first partial send.
    EXPECT_NE(rapide.tete.find("\r\nContent-Length: " + std::to_string(grosScript().size()) + "\r\n"), std::string::npos);
    EXPECT_EQ(rapide.corps, grosScript());

    // Petit tampon de réception : le serveur trouve la socket pleine et doit reprendre au bon octet.
    const int lent = connecterBrut(s.port, 4096);
    ASSERT_GE(lent, 0);
    // A LAN address with a port in Host, which NomsDHoteAcceptes expects to be accepted.
    const std::string requete = "GET /assets/gros.js HTTP/1.1\r\nHost: 192.168.1.20:47820\r\n\r\n";
    ASSERT_EQ(envoyerBrut(lent, requete), static_cast<long>(requete.size()));
    std::string brute;
    std::array<char, 2048> tampon{};
    // Reads 2048 bytes at a time until the server closes (n <= 0), pausing 1 ms every eighth read,
    // roughly every 16 KB. This keeps the 4096-byte receive buffer full so the server's sends
    // stall partway.
    for (int tour = 0;; ++tour) {
        const long n = recevoirBrut(lent, tampon.data(), tampon.size());
        if (n <= 0) break;
        brute.append(tampon.data(), static_cast<std::size_t>(n));
        if (tour % 8 == 0) std::this_thread::sleep_for(1ms);
    }
    fermerBrut(lent);
    // A byte-for-byte comparison: a resend from the wrong offset would duplicate or skip a
    // numbered line.
    EXPECT_EQ(analyserReponse(brute).corps, grosScript());

    // Eight readers run at once against the same shared table entry.
    std::vector<std::future<std::string>> lectures;
    for (int i = 0; i < 8; ++i) {
        lectures.push_back(std::async(std::launch::async, [&s] { return requeter(s.port, "GET", "/assets/gros.js").corps; }));
    }
    for (auto& l : lectures) EXPECT_EQ(l.get(), grosScript());
}

TEST(Routage, NomsDHoteAcceptes) {
    // No server is involved: the name is lowercased and given a ".local" twin.
    const auto noms = nomsDuPoste("Poste-Maternite");
    EXPECT_EQ(noms, (std::vector<std::string>{"poste-maternite", "poste-maternite.local"}));
    for (const std::string hote : {"127.0.0.1", "127.0.0.1:47820", "192.168.1.20:47820", "[::1]:47820", "[fe80::1]", "localhost",
                                   "localhost:47820", "LOCALHOST", "poste-maternite", "Poste-Maternite.local:47820", "poste-maternite.local."}) {
        EXPECT_TRUE(hoteAccepte(hote, noms)) << hote;
    }
    for (const std::string hote : {"", "attaquant.example", "attaquant.example:47820", "127.0.0.1.nip.io", "localhost.attaquant.example",
                                   "poste-maternite.attaquant.example", "1.2.3", "1.2.3.4.5", "256.1.1.1", "127.0.0.1:80x", "127.0.0.1:",
                                   "[::1", "[zz::1]", "poste-maternite.local.example", "a.local"}) {
        EXPECT_FALSE(hoteAccepte(hote, noms)) << hote;
    }
    // With no machine name, no names are produced, so only addresses and localhost remain
    // acceptable.
    EXPECT_TRUE(nomsDuPoste("").empty());
    EXPECT_TRUE(origineConforme("http://192.168.1.20:47820", "192.168.1.20:47820"));
    EXPECT_TRUE(origineConforme("http://Poste.local:47820", "poste.local:47820"));
    for (const std::string origine : {"null", "https://192.168.1.20:47820", "http://192.168.1.20", "http://attaquant.example:47820"}) {
        EXPECT_FALSE(origineConforme(origine, "192.168.1.20:47820")) << origine;
    }
}

TEST(Routage, UnNomEtrangerNObtientRienDAucuneRoute) {
    ServeurDeTest s;
    // This is the machine's real name. When it is empty, the ".local" case below must be refused
    // with 421.
    const std::string nom = nomDuPoste();
    const struct {
        std::string entetes;
        int statut;  // 0 : servi normalement
    } cas[] = {
        {"Host: attaquant.example\r\n", 421},
        {"Host: attaquant.example:" + std::to_string(s.port) + "\r\n", 421},
        {"", 421},  // sans Host
        {"Host: 127.0.0.1\r\nHost: attaquant.example\r\n", 421},
        {"Host: 127.0.0.1:" + std::to_string(s.port) + "\r\nOrigin: http://attaquant.example\r\n", 403},
        {"Host: 127.0.0.1:" + std::to_string(s.port) + "\r\nOrigin: null\r\n", 403},
        {"Host: 127.0.0.1:" + std::to_string(s.port) + "\r\n", 0},
        {"Host: 127.0.0.1:" + std::to_string(s.port) + "\r\nOrigin: http://127.0.0.1:" + std::to_string(s.port) + "\r\n", 0},
        {"Host: localhost:" + std::to_string(s.port) + "\r\n", 0},
        {"Host: " + nom + ".local:" + std::to_string(s.port) + "\r\n", nom.empty() ? 421 : 0},
    };
    // Every page, asset and API route, plus OPTIONS and HEAD, is tried under each header set.
    const std::pair<std::string, std::string> routes[] = {
        {"GET", "/"}, {"GET", "/rejoindre-equipe?invite=ABC123"}, {"GET", "/assets/app.js"}, {"GET", "/api/wifi/info"},
        {"GET", "/api/wifi/salt?identifiant=a"}, {"POST", "/api/wifi/rejoindre"}, {"POST", "/api/wifi/login"},
        {"GET", "/api/wifi/snapshot"}, {"POST", "/api/wifi/mutate"}, {"POST", "/api/wifi/logout"}, {"OPTIONS", "/api/wifi/login"},
        {"HEAD", "/"},
    };
    for (const auto& c : cas) {
        for (const auto& [methode, cible] : routes) {
            // Content-Length is always written, and is 0 when there is no body.
            const std::string corps = methode == "POST" ? "{\"code\":\"ABC123\"}" : "";
            // value_or("") turns a failed exchange into an empty response instead of stopping the
            // loop.
            const auto r = analyserReponse(echanger(s.port, methode + " " + cible + " HTTP/1.1\r\n" + c.entetes + "Content-Length: " +
                                                                std::to_string(corps.size()) + "\r\n\r\n" + corps)
                                               .value_or(""));
            SCOPED_TRACE(c.entetes + methode + " " + cible);
            // 421 covers a foreign, missing or duplicated Host. 403 covers a foreign or "null"
            // Origin alongside a valid Host.
            if (c.statut != 0) {
                EXPECT_EQ(r.statut, c.statut);
                // Rien de l'application : ni page, ni fichier, ni réponse d'API.
                EXPECT_EQ(r.corps.find("route"), std::string::npos);
                EXPECT_EQ(r.corps.find("<html"), std::string::npos);
                EXPECT_EQ(r.corps.find("console.log"), std::string::npos);
            } else {
                // OPTIONS answers 204 and the other routes 200, so either is accepted.
                EXPECT_TRUE(r.statut == 200 || r.statut == 204) << r.statut;
            }
        }
    }
}
