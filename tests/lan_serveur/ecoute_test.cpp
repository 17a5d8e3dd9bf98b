// Choix du port, adresse annoncée, arrêt et redémarrage.
#include "client_http.h"
#include "serveur.h"
#include "serveur_de_test.h"
#include "systeme.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <thread>

using namespace kaloma;
using namespace kaloma::tests;
using namespace std::chrono_literals;

namespace {

// Holds what the open returned and the port given to the callback.
struct Ouverture {
    ResultatOuverture issue;
    std::uint16_t port = 0;
};

Ouverture ouvrir(ServeurLan& serveur, std::uint16_t demande) {
    Ouverture o;
    // The API handler does nothing; these tests only reach static paths.
    auto routeur = std::make_shared<const Routeur>(chercherDansPetiteTable, [](RouteApi, const Requete&, const Repondre&) {});
    o.issue = serveur.ouvrirServeur(demande, routeur, [&o](const std::string&, std::uint16_t p) { o.port = p; });
    return o;
}

}  // namespace

TEST(Ecoute, PlageDesPortsEssayes) {
    // Each case lists the requested port, then the first and last ports tried. 0 maps to the
    // default 47820–47829. Ranges cover ten ports but stop at 65534, so 65530 gives 65530–65534.
    const std::vector<std::tuple<std::uint16_t, std::uint32_t, std::uint32_t>> cas{
        {0, 47820, 47829}, {47820, 47820, 47829}, {65530, 65530, 65534}, {65534, 65534, 65534}, {1, 1, 10}};
    for (const auto& [demande, premier, dernier] : cas) {
        const auto p = plagePorts(demande);
        EXPECT_EQ(p.premier, premier) << demande;
        EXPECT_EQ(p.dernier, dernier) << demande;
    }
    const auto vide = plagePorts(65535);  // directement un port choisi par le système
    EXPECT_LT(vide.dernier, vide.premier);
}

TEST(Ecoute, PortsOccupesPuisPortChoisiParLeSysteme) {
    const std::uint16_t base = portLibre(10);
    std::vector<Descripteur> occupes;
    // Taking `base` makes the server move on to `base + 1`.
    occupes.push_back(std::move(ouvrirEcouteTcp(base).socket));
    {
        std::atomic<bool> actif{false};
        ServeurLan serveur(actif);
        const auto o = ouvrir(serveur, base);
        ASSERT_EQ(o.issue.issue, IssueOuverture::Ouvert);
        EXPECT_EQ(o.port, base + 1);
        EXPECT_TRUE(actif.load());
        EXPECT_EQ(ouvrir(serveur, base).issue.issue, IssueOuverture::DejaActif);  // pas de seconde écoute
        // Setting the flag to false asks the server loop to stop.
        actif.store(false);
    }
    // With all ten ports of the range taken, the server must fall back to a port chosen by the
    // system, outside the range.
    for (int i = 1; i < 10; ++i) occupes.push_back(std::move(ouvrirEcouteTcp(static_cast<std::uint16_t>(base + i)).socket));
    std::atomic<bool> actif{false};
    ServeurLan serveur(actif);
    const auto o = ouvrir(serveur, base);
    ASSERT_EQ(o.issue.issue, IssueOuverture::Ouvert);
    EXPECT_TRUE(o.port < base || o.port >= base + 10) << o.port;
    EXPECT_EQ(requeter(o.port, "GET", "/assets/app.js").statut, 200);
    actif.store(false);
}

TEST(Ecoute, ArretRapideEtRedemarrage) {
    std::atomic<bool> actif{false};
    ServeurLan serveur(actif);
    const auto o = ouvrir(serveur, portLibre(10));
    ASSERT_EQ(o.issue.issue, IssueOuverture::Ouvert);
    ASSERT_EQ(requeter(o.port, "GET", "/").statut, 200);
    actif.store(false);
    // Les boucles finies, l'écoute est fermée : la connexion doit être refusée.
    serveur.attendreFinBoucle();
    EXPECT_FALSE(echanger(o.port, "GET / HTTP/1.1\r\n\r\n").has_value()) << "connexion encore acceptée après l'arrêt";
    // Arrêt puis démarrage immédiat : une seule boucle sert le nouveau port.
    const auto o2 = ouvrir(serveur, o.port);
    ASSERT_EQ(o2.issue.issue, IssueOuverture::Ouvert);
    EXPECT_EQ(requeter(o2.port, "GET", "/").statut, 200);
    actif.store(false);
    const auto o3 = ouvrir(serveur, o.port);
    ASSERT_EQ(o3.issue.issue, IssueOuverture::Ouvert);
    EXPECT_EQ(requeter(o3.port, "GET", "/").statut, 200);
    actif.store(false);
}

TEST(Ecoute, AdresseAnnoncee) {
    const std::string ip = trouverAdresseLocale();
    in_addr a{};
    ASSERT_EQ(::inet_pton(AF_INET, ip.c_str(), &a), 1) << ip;
    const std::uint32_t h = ntohl(a.s_addr);
    if (ip != "127.0.0.1") {
        EXPECT_NE(h >> 24, 127u);
        EXPECT_NE(h, 0u);
        EXPECT_FALSE((h >> 16) == ((169u << 8) | 254u)) << ip;
    }
}
