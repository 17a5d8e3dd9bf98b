// Fenêtre navigateur sous Wine : le navigateur témoin reçoit ses arguments intacts (accents, espaces,
// guillemets), sa fin est vue par l'hôte, un navigateur resté en fond est arrêté ; Microsoft Edge trouvé
// par le registre ou ses dossiers habituels, et sinon le message français ; canal d'instance unique.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "chemins_utf8.h"
#include "configuration.h"
#include "dossiers.h"
#include "fenetre_navigateur.h"
#include "systeme_navigateur.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string lire(const fs::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::wstring variable(const wchar_t* nom) {
    wchar_t tampon[2048];
    const DWORD n = GetEnvironmentVariableW(nom, tampon, 2048);
    return n > 0 && n < 2048 ? std::wstring(tampon, n) : std::wstring();
}

// Dossier temporaire au nom accentué et avec une espace, effacé à la fin ; variables et clé du registre remises.
class Navigateur : public ::testing::Test {
protected:
    static constexpr const wchar_t* CLE_EDGE = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";

    void SetUp() override {
        // Propre au processus et au test : CTest lance les cas en parallèle, chacun dans son processus.
        dossier_ = kaloma::dossierTemporaire() /
                   kaloma::cheminUtf8("kaloma-é " + std::to_string(GetCurrentProcessId()) + " " +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dossier_);
        for (const wchar_t* nom : {L"KALOMA_TEMOIN", L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
            sauvegarde_.emplace_back(nom, variable(nom));
        }
        SetEnvironmentVariableW(L"KALOMA_TEMOIN", dossier_.wstring().c_str());
    }
    void TearDown() override {
        for (const auto& [nom, valeur] : sauvegarde_) SetEnvironmentVariableW(nom.c_str(), valeur.empty() ? nullptr : valeur.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, CLE_EDGE);
        std::error_code ignoree;
        fs::remove_all(dossier_, ignoree);
    }

    // Attend les arguments notés par le témoin (un par ligne, chacun suivi d'un saut de ligne : les tests en
    // donnent toujours au moins un ; un fichier vide ou pas encore lisible se relit).
    std::vector<std::string> argumentsRecus() {
        const fs::path fichier = dossier_ / "arguments.txt";
        const auto limite = std::chrono::steady_clock::now() + 60s;
        std::string contenu;
        while ((contenu = lire(fichier)).empty() || contenu.back() != '\n') {
            if (std::chrono::steady_clock::now() > limite) return {"(le témoin n'a rien écrit)"};
            std::this_thread::sleep_for(50ms);
        }
        std::vector<std::string> lignes;
        std::istringstream flux(contenu);
        for (std::string ligne; std::getline(flux, ligne);) lignes.push_back(ligne);
        return lignes;
    }

    fs::path dossier_;
    std::vector<std::pair<std::wstring, std::wstring>> sauvegarde_;
};

// Signal posé par le rappel de fin du processus (sur un autre fil).
struct Signal {
    std::mutex verrou;
    std::condition_variable cv;
    bool pose = false;
    void poser() {
        {
            std::lock_guard g(verrou);
            pose = true;
        }
        cv.notify_all();
    }
    bool attendre(std::chrono::seconds delai) {
        std::unique_lock v(verrou);
        return cv.wait_for(v, delai, [this] { return pose; });
    }
};

}  // namespace

TEST_F(Navigateur, LeNavigateurRecoitSesArgumentsIntactsEtSaFinEstVue) {
    const std::vector<std::string> arguments = {
        "--app=http://127.0.0.1:47800/#ticket=" + std::string(64, 'a'),
        "--user-data-dir=C:\\users\\Élodie\\AppData\\Local\\KALOMA\\com.kaloma.ptme\\profil-fenetre",
        "avec espace",
        "guillemet \"dedans\"",
        "barres\\\\ finales\\\\",
        "C:\\dossier avec espace\\",
        "",
    };
    Signal fin;
    kaloma::ProcessusNavigateur processus(KALOMA_TEMOIN_EXE, arguments, [&fin] { fin.poser(); });
    ASSERT_TRUE(processus.lance()) << processus.erreur();
    EXPECT_EQ(argumentsRecus(), arguments);
    EXPECT_EQ(lire(dossier_ / "lancements.txt"), "lancement\n");

    std::ofstream(dossier_ / "arret").put('\n');
    EXPECT_TRUE(fin.attendre(30s)) << "la fin du navigateur n'est pas vue";
    processus.terminer();  // déjà fini : rend la main aussitôt
}

TEST_F(Navigateur, UnNavigateurResteEnFondEstArrete) {
    Signal fin;
    kaloma::ProcessusNavigateur processus(KALOMA_TEMOIN_EXE, {"--app=x"}, [&fin] { fin.poser(); });
    ASSERT_TRUE(processus.lance()) << processus.erreur();
    ASSERT_EQ(argumentsRecus(), std::vector<std::string>{"--app=x"});
    // Le témoin n'a pas de fenêtre et ne finit qu'à la création du fichier d'arrêt : seule la fin forcée l'arrête.
    EXPECT_FALSE(processus.ramenerFenetre());
    processus.terminer();
    EXPECT_TRUE(fin.attendre(1s));
}

TEST_F(Navigateur, UnNavigateurImpossibleALancerLeDitEnFrancais) {
    const std::string absent = kaloma::texteUtf8(dossier_ / "absent.exe");
    kaloma::ProcessusNavigateur processus(absent, {}, nullptr);
    EXPECT_FALSE(processus.lance());
    EXPECT_NE(processus.erreur().find("navigateur « " + absent + " » impossible à lancer"), std::string::npos)
        << processus.erreur();
}

TEST_F(Navigateur, ProfilAccentueDansLesArguments) {
    const auto profil = kaloma::dossierProfilFenetre(kaloma::cheminUtf8("C:\\users\\Élodie\\AppData\\Local"), "com.kaloma.ptme");
    const auto arguments = kaloma::argumentsNavigateur(47800, std::string(64, 'b'), profil, kaloma::ConfigurationApplication{});
    ASSERT_EQ(arguments.size(), 5u);
    EXPECT_EQ(arguments[1], "--user-data-dir=C:\\users\\Élodie\\AppData\\Local\\KALOMA\\com.kaloma.ptme\\profil-fenetre");
}

// Où se trouve Edge : chaque cas pose des emplacements (clé App Paths de l'utilisateur, dossiers des
// variables), puis dit lequel doit être choisi ; "" : aucun, le message français.
TEST_F(Navigateur, MicrosoftEdgeTrouveOuMessageFrancais) {
    const struct {
        const char* cas;
        std::vector<std::string> presents;  // "cle", "cle-vide", "ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"
        std::string attendu;
    } cas[] = {
        {"clé App Paths seule", {"cle"}, "cle"},
        {"clé App Paths avant les dossiers", {"cle", "ProgramFiles(x86)", "LOCALAPPDATA"}, "cle"},
        {"clé vers un fichier absent : dossiers ensuite", {"cle-vide", "ProgramFiles"}, "ProgramFiles"},
        {"Program Files (x86) avant Program Files", {"ProgramFiles(x86)", "ProgramFiles"}, "ProgramFiles(x86)"},
        {"Program Files avant les données locales", {"ProgramFiles", "LOCALAPPDATA"}, "ProgramFiles"},
        {"données locales de l'utilisateur", {"LOCALAPPDATA"}, "LOCALAPPDATA"},
        {"aucun", {}, ""},
    };
    int numero = 0;
    for (const auto& c : cas) {
        const fs::path base = dossier_ / std::to_string(numero++);
        RegDeleteTreeW(HKEY_CURRENT_USER, CLE_EDGE);
        std::map<std::string, fs::path> chemins;
        for (const std::string nom : {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"}) {
            const fs::path dossier = base / kaloma::cheminUtf8(nom);
            fs::create_directories(dossier);
            SetEnvironmentVariableW(kaloma::cheminUtf8(nom).wstring().c_str(), dossier.wstring().c_str());
            chemins[nom] = dossier / "Microsoft" / "Edge" / "Application" / "msedge.exe";
        }
        chemins["cle"] = base / "Edge installé ailleurs" / "msedge.exe";
        chemins["cle-vide"] = chemins["cle"];
        for (const auto& p : c.presents) {
            if (p != "cle-vide") {
                fs::create_directories(chemins[p].parent_path());
                std::ofstream(chemins[p]).put('M');
            }
            if (p.starts_with("cle")) {
                // Valeur entre guillemets, comme l'écrivent certains installateurs.
                const std::wstring valeur = L"\"" + chemins[p].wstring() + L"\"";
                ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, CLE_EDGE, nullptr, REG_SZ, valeur.c_str(),
                                          static_cast<DWORD>((valeur.size() + 1) * sizeof(wchar_t))),
                          ERROR_SUCCESS);
            }
        }
        const kaloma::NavigateurParDefaut trouve = kaloma::navigateurParDefaut();
        EXPECT_TRUE(trouve.mode_navigateur) << c.cas;
        if (c.attendu.empty()) {
            EXPECT_EQ(trouve.chemin, "") << c.cas;
            EXPECT_NE(trouve.erreur.find("Microsoft Edge, introuvable sur ce poste"), std::string::npos) << trouve.erreur;
            EXPECT_NE(trouve.erreur.find("Installez Microsoft Edge"), std::string::npos) << trouve.erreur;
        } else {
            EXPECT_EQ(trouve.chemin, kaloma::texteUtf8(chemins[c.attendu])) << c.cas;
            EXPECT_EQ(trouve.erreur, "") << c.cas;
        }
    }
}

TEST(InstanceNavigateur, UnSecondLancementDemandeAuPremierDeRamenerSaFenetre) {
    const fs::path donnees = kaloma::dossierTemporaire() / ("com.kaloma.essai-" + std::to_string(GetCurrentProcessId()));
    kaloma::InstanceNavigateur premiere(donnees);
    ASSERT_EQ(premiere.acquerir(), kaloma::InstanceNavigateur::Etat::Acquise) << premiere.erreur();
    {
        // Avant que la première écoute : ouverte, sans rien pouvoir ramener.
        kaloma::InstanceNavigateur seconde(donnees);
        EXPECT_EQ(seconde.acquerir(), kaloma::InstanceNavigateur::Etat::AutreOuverte);
    }
    Signal ramenee;
    premiere.ecouter([&ramenee] { ramenee.poser(); });
    kaloma::InstanceNavigateur seconde(donnees);
    EXPECT_EQ(seconde.acquerir(), kaloma::InstanceNavigateur::Etat::AutreRamenee);
    EXPECT_TRUE(ramenee.attendre(10s));
}
