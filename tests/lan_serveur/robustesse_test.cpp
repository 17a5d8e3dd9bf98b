// Ce qu'un réseau peut envoyer : le serveur ne tombe pas, ne répond pas aux requêtes cassées et sert les autres.
#include "client_http.h"
#include "limites.h"
#include "serveur_de_test.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace kaloma;
using namespace kaloma::tests;
using namespace std::chrono_literals;

namespace {

std::string corpsRecuParApi(std::uint16_t port, const std::string& brute, bool fermer_ecriture) {
    const auto r = analyserReponse(echanger(port, brute, fermer_ecriture).value_or(""));
    EXPECT_EQ(r.statut, 200) << brute.substr(0, 80);
    return r.json().value("corps", std::string("<absent>"));
}

}  // namespace

TEST(Robustesse, RequetesCasseesFermeesSansReponse) {
    ServeurDeTest s;
    const std::vector<std::string> cassees{
        "\r\n\r\n",
        "GET\r\n\r\n",
        " \t \r\n\r\n",
        std::string(TAILLE_MAX_ENTETE + 5000, 'x'),                          // pas de fin de tête
        "GET / HTTP/1.1\r\nX: " + std::string(200000, 'y') + "\r\n\r\n",  // tête de plus de 65 535 octets
        "GET / HTTP/1.1\r\nHost: x\r\n",                                    // fin de flux avant la fin de tête
    };
    for (const auto& octets : cassees) {
        const auto recu = echanger(s.port, octets, true);
        ASSERT_TRUE(recu.has_value());
        EXPECT_EQ(*recu, "") << octets.substr(0, 40);
    }
    EXPECT_EQ(requeter(s.port, "GET", "/").statut, 200);
}

TEST(Robustesse, CorpsSelonContentLength) {
    ServeurDeTest s;
    const std::string tete = "POST /api/wifi/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Corps plus court qu'annoncé : traité tel qu'il est arrivé.
    EXPECT_EQ(corpsRecuParApi(s.port, tete + "Content-Length: 10\r\n\r\nabcd", true), "abcd");
    // Octets au-delà de la longueur : ignorés.
    EXPECT_EQ(corpsRecuParApi(s.port, tete + "Content-Length: 2\r\n\r\nabcd", false), "ab");
    // Longueur illisible ou débordante : corps vide.
    for (const std::string valeur : {"abc", "-1", "+", "", "99999999999999999999999"}) {
        EXPECT_EQ(corpsRecuParApi(s.port, tete + "Content-Length: " + valeur + "\r\n\r\nabcd", true), "") << valeur;
    }
    // Longueur énorme : plafonnée, et le corps reçu est lu jusqu'à la fermeture du client.
    EXPECT_EQ(corpsRecuParApi(s.port, tete + "Content-Length: 99999999\r\n\r\nxyz", true), "xyz");
    // Corps arrivant en plusieurs morceaux après la tête.
    const std::string gros(300000, 'z');
    EXPECT_EQ(corpsRecuParApi(s.port, tete + "Content-Length: 300000\r\n\r\n" + gros, false).size(), gros.size());
}

TEST(Robustesse, OctetsInvalidesDansLeCheminEtLesEntetes) {
    ServeurDeTest s;
    for (const std::string cible : {"/%FF%FE", "/\xff\xfe", "/%", "/%%%", "/a%00b", "/%C3%28.js", "/\xc3\x28"}) {
        const auto r = analyserReponse(echanger(s.port, "GET " + cible + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-\xff: \xfe\r\n\r\n").value_or(""));
        EXPECT_EQ(r.statut, 200) << cible;
    }
}

TEST(Robustesse, DeuxCentsConnexionsSimultanees) {
    ServeurDeTest s;
    constexpr int N = 200;
    std::vector<std::future<int>> reponses;
    reponses.reserve(N);
    for (int i = 0; i < N; ++i) {
        reponses.push_back(std::async(std::launch::async, [&s, i] {
            return requeter(s.port, i % 2 ? "GET" : "POST", i % 2 ? "/assets/app.js" : "/api/wifi/login", "{}").statut;
        }));
    }
    int servies = 0;
    for (auto& r : reponses) servies += r.get() == 200;
    EXPECT_EQ(servies, N);
    // La rafale n'a pas créé un fil par connexion au-delà de la borne.
    EXPECT_LE(s.serveur.nombreFilsService(), NB_FILS_CALCUL + NB_MAX_BOUCLES);
}

TEST(Robustesse, ClientMuetNeBloquePasLesAutres) {
    ServeurDeTest s;
    const int muet = connecterBrut(s.port);
    ASSERT_GE(muet, 0);
    // Un deuxième client qui envoie la moitié d'une tête puis se tait.
    const int lent = connecterBrut(s.port);
    ASSERT_GE(lent, 0);
    envoyerBrut(lent, "GET / HT");

    const auto debut = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(requeter(s.port, "GET", "/assets/app.js").statut, 200);
    // Servis sans attendre les deux clients : ils sont encore là, leur délai de 5 s n'a pas couru.
    EXPECT_TRUE(rienARecevoir(muet));
    EXPECT_TRUE(rienARecevoir(lent));

    // Le serveur ferme le client muet sans réponse, pas avant son délai de 5 s (l'attente de 60 s n'est qu'un filet).
    fixerDelaiReceptionBrut(muet, 60s);
    char octet;
    EXPECT_EQ(recevoirBrut(muet, &octet, 1), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 4500ms);
    EXPECT_EQ(recevoirBrut(lent, &octet, 1), 0);
    fermerBrut(muet);
    fermerBrut(lent);
}

TEST(Robustesse, SoixanteQuatreClientsMuetsNeBloquentPersonne) {
    ServeurDeTest s;
    std::vector<int> muets;
    for (int i = 0; i < 64; ++i) {
        const int fd = connecterBrut(s.port);
        ASSERT_GE(fd, 0);
        // La moitié envoie un début de tête, l'autre rien.
        if (i % 2) envoyerBrut(fd, "GET /");
        muets.push_back(fd);
    }
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(requeter(s.port, "GET", "/assets/app.js").statut, 200);
        EXPECT_EQ(requeter(s.port, "POST", "/api/wifi/login", "{}").statut, 200);
    }
    // Servis avant que le délai des muets ne les ferme : aucune requête n'a attendu après eux.
    for (const int fd : muets) EXPECT_TRUE(rienARecevoir(fd));
    for (const int fd : muets) fermerBrut(fd);
}

TEST(Robustesse, UnOctetDeTempsEnTempsNeGardePasLaConnexion) {
    ServeurDeTest s;
    const int lent = connecterBrut(s.port);
    ASSERT_GE(lent, 0);
    // Un octet par seconde : chaque lecture réussit, mais la tête entière doit arriver dans le délai global.
    const std::string tete = "GET / HTTP/1.1\r\nX-Lent: " + std::string(40, 'a');
    const auto debut = std::chrono::steady_clock::now();
    bool ferme = false;
    for (std::size_t i = 0; i < tete.size() && !ferme; ++i) {
        if (envoyerBrut(lent, std::string_view(tete).substr(i, 1)) != 1) break;
        if (attendreLisibleBrut(lent, 1s)) {
            char octet;
            ferme = recevoirBrut(lent, &octet, 1) <= 0;
        }
    }
    // Fermée avant la fin de la tête (une lecture par octet ne la garde pas), mais pas avant le délai global.
    EXPECT_TRUE(ferme);
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 4s);
    fermerBrut(lent);
}
