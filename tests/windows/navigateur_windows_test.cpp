// Fenêtre navigateur sous Wine : le navigateur témoin reçoit ses arguments intacts (accents, espaces,
// guillemets), sa fin est vue par l'hôte ; le job arrête tous ses processus (relance, remise, navigateur resté
// ouvert sur le profil) ; Microsoft Edge trouvé par le registre ou ses dossiers habituels, trop ancien ou absent
// dit en français ; manifeste de l'exe ; programme qui tient un port ; canal d'instance unique.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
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

    // Numéro de processus noté par le témoin navigateur (pid.txt), attendu jusqu'à son écriture.
    DWORD pidNote() {
        const auto limite = std::chrono::steady_clock::now() + 60s;
        std::string texte;
        while ((texte = lire(dossier_ / "pid.txt")).empty() || texte.back() != '\n') {
            if (std::chrono::steady_clock::now() > limite) return 0;
            std::this_thread::sleep_for(50ms);
        }
        return static_cast<DWORD>(std::stoul(texte));
    }

    static bool processusVivant(DWORD pid) {
        const HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (p == nullptr) return false;
        const bool vivant = WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
        CloseHandle(p);
        return vivant;
    }

    // Vrai quand le processus est fini (attendu jusqu'à 30 s : la fin d'un job n'est pas instantanée).
    static bool processusFini(DWORD pid) {
        const HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (p == nullptr) return true;
        const bool fini = WaitForSingleObject(p, 30'000) == WAIT_OBJECT_0;
        CloseHandle(p);
        return fini;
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

TEST_F(Navigateur, SansFenetreRamenerRelanceLaCommandeEtTerminerArreteToutLeJob) {
    Signal fin;
    kaloma::ProcessusNavigateur processus(KALOMA_TEMOIN_EXE, {"--app=x"}, [&fin] { fin.poser(); });
    ASSERT_TRUE(processus.lance()) << processus.erreur();
    ASSERT_EQ(argumentsRecus(), std::vector<std::string>{"--app=x"});
    const DWORD premier = pidNote();
    // Le témoin n'a pas de fenêtre : la même commande est relancée (un Edge la remettrait à sa fenêtre).
    fs::remove(dossier_ / "pid.txt");
    EXPECT_TRUE(processus.ramenerFenetre({}));
    const DWORD second = pidNote();
    EXPECT_NE(second, premier);
    EXPECT_EQ(lire(dossier_ / "lancements.txt"), "lancement\nlancement\n");
    // Aucun des deux ne finit seul (pas de fichier d'arrêt) : la fin forcée du job les arrête tous deux.
    processus.terminer();
    EXPECT_TRUE(fin.attendre(1s));
    EXPECT_TRUE(processusFini(premier));
    EXPECT_TRUE(processusFini(second));
}

TEST_F(Navigateur, LaRemiseFinitAussitotEtLeNavigateurQuiRecoitLAdresseFinitAvecLHote) {
    SetEnvironmentVariableW(L"KALOMA_TEMOIN_REMISE", L"1");
    Signal fin;
    kaloma::ProcessusNavigateur processus(KALOMA_TEMOIN_EXE, {"--app=http://127.0.0.1:47800/"}, [&fin] { fin.poser(); });
    SetEnvironmentVariableW(L"KALOMA_TEMOIN_REMISE", nullptr);
    ASSERT_TRUE(processus.lance()) << processus.erreur();
    // Le processus lancé finit seul (code 24) ; l'enfant qui a reçu l'adresse est le navigateur.
    EXPECT_TRUE(fin.attendre(60s));
    EXPECT_EQ(argumentsRecus(), std::vector<std::string>{"--app=http://127.0.0.1:47800/"});
    const DWORD enfant = pidNote();
    EXPECT_TRUE(processusVivant(enfant));
    EXPECT_EQ(std::stoul(lire(dossier_ / "hote.txt")), GetCurrentProcessId());
    processus.terminer();
    EXPECT_TRUE(processusFini(enfant));
}

TEST_F(Navigateur, UnNavigateurDejaOuvertSurLeProfilRecoitLAdresseEtFinitAvecLHote) {
    const fs::path profil = dossier_ / "profil é";
    fs::create_directories(profil);
    const std::string option_profil = "--user-data-dir=" + kaloma::texteUtf8(profil);
    // Resté d'un lancement précédent, hors de tout job de l'hôte.
    std::wstring ligne = L"\"" + kaloma::cheminUtf8(KALOMA_TEMOIN_EXE).wstring() + L"\" \"--app=ancienne\" \"" +
                         kaloma::cheminUtf8(option_profil).wstring() + L"\"";
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    PROCESS_INFORMATION reste{};
    ASSERT_TRUE(CreateProcessW(nullptr, ligne.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &demarrage, &reste));
    CloseHandle(reste.hThread);
    EXPECT_EQ(argumentsRecus(), (std::vector<std::string>{"--app=ancienne", option_profil}));
    EXPECT_EQ(kaloma::navigateurSurLeProfil(profil), reste.dwProcessId);
    EXPECT_EQ(kaloma::navigateurSurLeProfil(dossier_ / "autre profil"), 0u);
    fs::remove(dossier_ / "arguments.txt");

    Signal fin;
    kaloma::ProcessusNavigateur processus(KALOMA_TEMOIN_EXE, {"--app=nouvelle", option_profil}, [&fin] { fin.poser(); });
    ASSERT_TRUE(processus.lance()) << processus.erreur();
    processus.rattacher(reste.dwProcessId);
    // Le lancement remet son adresse au navigateur du profil et finit ; la nouvelle adresse l'emporte.
    EXPECT_TRUE(fin.attendre(60s));
    EXPECT_EQ(argumentsRecus(), (std::vector<std::string>{"--app=nouvelle", option_profil}));
    EXPECT_EQ(lire(dossier_ / "remises.txt"), "remise\n");
    EXPECT_EQ(WaitForSingleObject(reste.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    processus.terminer();
    EXPECT_EQ(WaitForSingleObject(reste.hProcess, 30'000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(reste.hProcess);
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
    EXPECT_EQ(arguments[1], "--user-data-dir=C:\\users\\Élodie\\AppData\\Local\\KALOMA\\com.kaloma.ptme\\profil-fenetre");
    // Fenêtre couverte : la page garde ses minuteurs.
    for (const char* option : {"--disable-backgrounding-occluded-windows", "--disable-renderer-backgrounding",
                               "--disable-background-timer-throttling"}) {
        EXPECT_NE(std::find(arguments.begin(), arguments.end(), option), arguments.end()) << option;
    }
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

// Le manifeste lié dans l'exe, lu comme Windows le lit : ressource RT_MANIFEST n° 1.
TEST(Exe, ManifesteDeLApplication) {
    const HMODULE exe = LoadLibraryExW(kaloma::cheminUtf8(KALOMA_EXE).wstring().c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr) << KALOMA_EXE;
    const HRSRC ressource = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(ressource, nullptr) << "aucun manifeste dans l'exe";
    const std::string manifeste(static_cast<const char*>(LockResource(LoadResource(exe, ressource))), SizeofResource(exe, ressource));
    FreeLibrary(exe);
    for (const char* attendu : {
             R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
             R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
             R"(>PerMonitorV2</dpiAwareness>)",
             R"(>UTF-8</activeCodePage>)",
             R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
         }) {
        EXPECT_NE(manifeste.find(attendu), std::string::npos) << attendu << "\n" << manifeste;
    }
}

// Version d'Edge lue dans son fichier : au-dessous de 109, le message dit laquelle est installée et quoi faire.
TEST_F(Navigateur, EdgeTropAncienRefuseEnFrancais) {
    const std::string dossier_temoins = kaloma::texteUtf8(kaloma::cheminUtf8(KALOMA_TEMOIN_EXE).parent_path());
    const struct {
        const char* temoin;
        bool refuse;
    } cas[] = {{"navigateur_temoin_100.exe", true}, {"navigateur_temoin_120.exe", false}, {"navigateur_temoin.exe", false}};
    for (const auto& c : cas) {
        const std::wstring valeur = (kaloma::cheminUtf8(dossier_temoins) / c.temoin).wstring();
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, CLE_EDGE, nullptr, REG_SZ, valeur.c_str(),
                                  static_cast<DWORD>((valeur.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        const kaloma::NavigateurParDefaut trouve = kaloma::navigateurParDefaut();
        EXPECT_EQ(trouve.chemin, kaloma::texteUtf8(valeur)) << c.temoin;
        if (c.refuse) {
            EXPECT_NE(trouve.erreur.find("Microsoft Edge 109 ou plus récent ; ce poste a Microsoft Edge 100.0.0.0"),
                      std::string::npos)
                << trouve.erreur;
            EXPECT_NE(trouve.erreur.find("Installez la dernière version de Microsoft Edge"), std::string::npos) << trouve.erreur;
        } else {
            // 120 : accepté ; sans version lisible (témoin simple) : rien n'est refusé sur une inconnue.
            EXPECT_EQ(trouve.erreur, "") << c.temoin;
        }
    }
}

// Le programme qui tient un port : sa ligne dans la table TCP de Windows, puis le nom de son exécutable.
// Wine 8 trouve la ligne mais n'y met pas le processus (0) : le message retombe alors sur « un autre programme » ;
// sous Windows, le nom complet est attendu.
TEST(Port, ProgrammeQuiTientLePortNomme) {
    WSADATA wsa;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
    ASSERT_EQ(listen(s, 1), 0);
    int taille = sizeof adresse;
    getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &taille);
    const std::uint16_t port = ntohs(adresse.sin_port);
    const auto pid = kaloma::processusEcoutantSur(port);
    ASSERT_TRUE(pid.has_value()) << "écoute absente de la table TCP";
    const bool sous_wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const std::string attendu = "« tests_windows_navigateur.exe » (processus " + std::to_string(GetCurrentProcessId()) + ")";
    if (sous_wine && *pid == 0) EXPECT_EQ(kaloma::programmeSurLePort(port), "");
    else EXPECT_EQ(kaloma::programmeSurLePort(port), attendu);
    EXPECT_EQ(kaloma::nomDuProcessus(GetCurrentProcessId()), "tests_windows_navigateur.exe");
    closesocket(s);
    EXPECT_FALSE(kaloma::processusEcoutantSur(port).has_value());
    WSACleanup();
}
