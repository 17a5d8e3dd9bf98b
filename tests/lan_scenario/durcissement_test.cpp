// Le vrai binaire face à un réseau hostile : corps profondément imbriqués, connexions muettes en masse,
// arrêt avec des clients encore connectés.
#include "client_http.h"
#include "processus_hote.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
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

// Délai après lequel le serveur ferme de lui-même un client muet ou trop lent.
constexpr auto DELAI_CLIENTS_DU_SERVEUR = 5s;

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
    const auto connexion = std::chrono::steady_clock::now();
    ::send(lent, "GET / HT", 8, MSG_NOSIGNAL);
    std::this_thread::sleep_for(200ms);
    resultat(hote.commande("arreter_serveur_wifi"));
    EXPECT_EQ(hote.terminer(), 0);
    // Un hôte qui attendrait ses clients ne finirait qu'après leur délai de 5 s, compté depuis leur connexion ;
    // une fin normale prend une fraction de seconde, même sous sanitizers.
    EXPECT_LT(std::chrono::steady_clock::now() - connexion, DELAI_CLIENTS_DU_SERVEUR);
    ::close(muet);
    ::close(lent);
}

namespace {

// Plus petit numéro de descripteur libre du processus : le prochain qu'il ouvrirait.
rlim_t premierDescripteurLibre(pid_t pid) {
    std::set<rlim_t> ouverts;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        ouverts.insert(std::stoul(e.path().filename().string()));
    }
    rlim_t libre = 0;
    while (ouverts.contains(libre)) ++libre;
    return libre;
}

}  // namespace

TEST(Durcissement, AucunPortNePeutSOuvrir) {
    DossierTemporaire donnees{"kaloma-durci-"};
    ProcessusHote hote(donnees.chemin.string());
    resultat(hote.commande("etat_serveur_wifi"));  // le démarrage est fini
    rlimit avant{};
    ASSERT_EQ(::prlimit(hote.pid(), RLIMIT_NOFILE, nullptr, &avant), 0);
    // Limite au premier descripteur libre : aucune socket ne s'ouvre, ni sur la plage de ports ni sur un port du système.
    const rlimit saturee{premierDescripteurLibre(hote.pid()), avant.rlim_max};
    ASSERT_EQ(::prlimit(hote.pid(), RLIMIT_NOFILE, &saturee, nullptr), 0);
    const std::uint16_t port = portLibre(10);
    const json refus = hote.commande("demarrer_serveur_wifi", {{"port", port}, {"snapshotJson", INSTANTANE.dump()}});
    EXPECT_EQ(refus["ok"], false) << refus;
    EXPECT_TRUE(refus.value("erreur", "").starts_with("Impossible d'ouvrir le port Wi-Fi local : ")) << refus;
    // L'hôte reste en vie, le partage est noté arrêté et personne n'écoute.
    const json etat = resultat(hote.commande("etat_serveur_wifi"));
    EXPECT_EQ(etat["actif"], false) << etat;
    EXPECT_EQ(etat["url_base"], "") << etat;
    EXPECT_EQ(connecterBrut(port), -1) << "connexion acceptée sans serveur";

    // Les descripteurs revenus, le même processus démarre le partage.
    ASSERT_EQ(::prlimit(hote.pid(), RLIMIT_NOFILE, &avant, nullptr), 0);
    const json statut = resultat(hote.commande("demarrer_serveur_wifi", {{"port", port}, {"snapshotJson", INSTANTANE.dump()}}));
    EXPECT_EQ(statut["actif"], true);
    EXPECT_EQ(requeter(statut["port"].get<std::uint16_t>(), "GET", "/api/wifi/info").statut, 200);
    EXPECT_EQ(hote.terminer(), 0);
}
