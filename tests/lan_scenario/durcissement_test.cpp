// Le vrai binaire face à un réseau hostile : corps profondément imbriqués, connexions muettes en masse,
// arrêt avec des clients encore connectés.
#include "client_http.h"
#include "processus_hote.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace kaloma::tests;
using nlohmann::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const json INSTANTANE{
    {"identifiant_paquet", "com.kaloma.ptme"},
    {"comptes", {{{"id", "c1"}, {"identifiant", "awa"}, {"role", "operateur"}, {"actif", true}, {"pin_hash_hex", "p"}}}},
    {"invitations", json::array()},
    {"tables", {{"t", json::array()}}},
};

std::uint16_t demarrer(ProcessusHote& hote) {
    const json statut = resultat(hote.commande("demarrer_serveur_wifi", {{"port", portLibre(10)}, {"snapshotJson", INSTANTANE.dump()}}));
    return statut["port"].get<std::uint16_t>();
}

std::string imbrique(std::size_t profondeur, const std::string& ouvrant, const std::string& fermant) {
    std::string texte;
    texte.reserve(profondeur * (ouvrant.size() + fermant.size()));
    for (std::size_t i = 0; i < profondeur; ++i) texte += ouvrant;
    for (std::size_t i = 0; i < profondeur; ++i) texte += fermant;
    return texte;
}

}  // namespace

TEST(Durcissement, CorpsProfondementImbriquesSansPlantage) {
    DossierTemporaire donnees{"kaloma-durci-"};
    ProcessusHote hote(donnees.chemin.string());
    const std::uint16_t port = demarrer(hote);
    // Profondeur qui faisait tomber le processus : traitée comme un JSON invalide, donc un objet vide.
    const std::vector<std::string> corps{
        imbrique(150000, "[", "]"),
        imbrique(150000, R"({"a":)", "}"),
        "{\"code\":" + imbrique(150000, "[", "]") + "}",
    };
    for (const auto& c : corps) {
        const auto rejoindre = requeter(port, "POST", "/api/wifi/rejoindre", c);
        EXPECT_EQ(rejoindre.statut, 404) << c.substr(0, 20);
        EXPECT_EQ(rejoindre.json()["erreur"], "Code d'invitation introuvable sur l'appareil maître.");
        const auto login = requeter(port, "POST", "/api/wifi/login", c);
        EXPECT_EQ(login.statut, 401) << c.substr(0, 20);
        EXPECT_EQ(login.json()["erreur"], "Identifiant, code PIN ou mot de passe incorrect.");
    }
    // Une profondeur raisonnable reste un JSON valide.
    const auto normal = requeter(port, "POST", "/api/wifi/login",
                                 R"({"identifiant":"awa","pin_hash_hex":"p","device_label":"x","extra":)" + imbrique(100, "[", "]") + "}");
    EXPECT_EQ(normal.statut, 200) << normal.corps;
    EXPECT_EQ(requeter(port, "GET", "/api/wifi/info").statut, 200);
    // Un instantané trop profond poussé par la console est refusé sans plantage.
    const json pousse = hote.commande("maj_snapshot_wifi", {{"snapshotJson", imbrique(150000, "[", "]")}});
    EXPECT_EQ(pousse["ok"], false);
    EXPECT_TRUE(pousse["erreur"].get<std::string>().starts_with("Snapshot JSON invalide : ")) << pousse;
    EXPECT_EQ(resultat(hote.commande("etat_serveur_wifi"))["actif"], true);
    EXPECT_EQ(hote.terminer(), 0);
}

TEST(Durcissement, LimiteDesDescripteursReleveeAuDemarrage) {
    DossierTemporaire donnees{"kaloma-durci-"};
    rlimit avant{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &avant), 0);
    if (avant.rlim_max != RLIM_INFINITY && avant.rlim_max <= 512) GTEST_SKIP() << "limite dure trop basse ici";
    // L'hôte hérite d'une limite souple basse, comme souvent sur un poste ; il doit la relever à la limite dure.
    rlimit basse = avant;
    basse.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &basse), 0);
    ProcessusHote hote(donnees.chemin.string());
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &avant), 0);
    resultat(hote.commande("etat_serveur_wifi"));  // le démarrage est fini
    rlimit vue{};
    ASSERT_EQ(::prlimit(hote.pid(), RLIMIT_NOFILE, nullptr, &vue), 0);
    EXPECT_EQ(vue.rlim_cur, vue.rlim_max);
    EXPECT_EQ(hote.terminer(), 0);
}

TEST(Durcissement, ConnexionsMuettesEnMasseNEpuisentPasLesDescripteurs) {
    DossierTemporaire donnees{"kaloma-durci-"};
    const fs::path profil = donnees.chemin / "profil";
    ProcessusHote hote((donnees.chemin / "local").string(), {"USERPROFILE=" + profil.string()});
    // Limite basse imposée après le démarrage : le serveur doit garder une réserve pour les fichiers du bureau.
    const rlimit limite{200, 200};
    ASSERT_EQ(::prlimit(hote.pid(), RLIMIT_NOFILE, &limite, nullptr), 0);
    const std::uint16_t port = demarrer(hote);

    std::vector<int> muets;
    for (int i = 0; i < 400; ++i) {
        const int fd = connecterBrut(port);
        if (fd >= 0) muets.push_back(fd);
    }
    std::this_thread::sleep_for(500ms);  // laisser la boucle accepter tout ce qu'elle veut
    const json enregistre = hote.commande("enregistrer_fichier_local", {{"dossierApp", "KALOMA"},
                                                                        {"nomFichier", "liste.csv"},
                                                                        {"contenuBase64", "YWJj"},
                                                                        {"ouvrirApres", false}});
    EXPECT_EQ(enregistre["ok"], true) << enregistre;
    EXPECT_TRUE(fs::exists(profil / "Documents" / "KALOMA" / "liste.csv"));
    for (const int fd : muets) ::close(fd);
    // Une fois les muets partis, le serveur sert de nouveau.
    const auto debut = std::chrono::steady_clock::now();
    int statut = 0;
    while (statut != 200 && std::chrono::steady_clock::now() - debut < 10s) {
        statut = requeter(port, "GET", "/api/wifi/info").statut;
        if (statut != 200) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(statut, 200);
    EXPECT_EQ(hote.terminer(), 0);
}

TEST(Durcissement, FinDuProcessusRapideAvecUnClientConnecte) {
    DossierTemporaire donnees{"kaloma-durci-"};
    ProcessusHote hote(donnees.chemin.string());
    const std::uint16_t port = demarrer(hote);
    // Un client muet et un client qui envoie une demi-tête restent connectés.
    const int muet = connecterBrut(port);
    const int lent = connecterBrut(port);
    ASSERT_GE(muet, 0);
    ASSERT_GE(lent, 0);
    ::send(lent, "GET / HT", 8, MSG_NOSIGNAL);
    std::this_thread::sleep_for(200ms);
    resultat(hote.commande("arreter_serveur_wifi"));
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_EQ(hote.terminer(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 1s);
    ::close(muet);
    ::close(lent);
}
