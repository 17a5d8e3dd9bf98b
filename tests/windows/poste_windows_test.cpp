// Le programme sur un vrai poste Windows, sous Wine : commandes netsh du pare-feu (chemin accentué avec
// espaces), autorisation élevée par un netsh témoin, lecture de l'état ; Documents sous OneDrive ; refus d'écrire.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <random>
#include <sstream>

#include "chemins_utf8.h"
#include "commandes_fichiers.h"
#include "commandes_pare_feu.h"
#include "dossiers.h"
#include "pare_feu.h"
#include "registre_commandes.h"
#include "utf16.h"

namespace fs = std::filesystem;

namespace {

// Accented path with spaces, used both as input and, wrapped in program="…", inside the expected
// commands.
const std::string EXE_ELODIE = "C:\\users\\Élodie\\AppData\\Local\\Programs\\KALOMA PTME\\kaloma-ptme.exe";

// Converts UTF-8 text to the wide string the Win32 environment functions take.
std::wstring large(const std::string& utf8) { return kaloma::cheminUtf8(utf8).wstring(); }

// Variable d'environnement posée pour la durée d'un test, puis rendue à son état d'avant.
class Variable {
public:
    // Saves the previous value only when it is present and fits the 4096-character buffer; an
    // empty valeur removes the variable instead of setting it to an empty string.
    Variable(const wchar_t* nom, const std::wstring& valeur) : nom_(nom) {
        wchar_t tampon[4096];
        const DWORD n = ::GetEnvironmentVariableW(nom, tampon, 4096);
        // The comma operator both stores the value and records that the variable existed.
        if (n > 0 && n < 4096) avant_ = std::wstring(tampon, n), existait_ = true;
        ::SetEnvironmentVariableW(nom, valeur.empty() ? nullptr : valeur.c_str());
    }
    // Puts the saved value back, or removes the variable when no previous value was saved.
    ~Variable() { ::SetEnvironmentVariableW(nom_, existait_ ? avant_.c_str() : nullptr); }

private:
    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // string literal.
    const wchar_t* nom_;
    std::wstring avant_;
    bool existait_ = false;
};

std::string lire(const fs::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

fs::path dossierEssai(const char* nom) {
    std::random_device alea;
    // The random suffix separates runs and the "é" exercises accented paths; the caller removes
    // the folder.
    const fs::path d = kaloma::dossierTemporaire() / kaloma::cheminUtf8(std::string(nom) + "-é-" + std::to_string(alea()));
    fs::create_directories(d);
    return d;
}

}  // namespace

TEST(PareFeu, CommandesNetshPourUnExeAccentueAvecEspaces) {
    // The first command deletes the rule by name, the second deletes any inbound rule for the
    // program, and the third adds the rule, so earlier rules are cleared before the add.
    const auto commandes = kaloma::commandesNetsh(EXE_ELODIE, 47820, false);
    const std::string programme = "program=\"" + EXE_ELODIE + "\"";
    ASSERT_EQ(commandes.size(), 3u);
    EXPECT_EQ(commandes[0], "advfirewall firewall delete rule name=\"KALOMA PTME (partage Wi-Fi)\"");
    EXPECT_EQ(commandes[1], "advfirewall firewall delete rule name=all dir=in " + programme);
    EXPECT_EQ(commandes[2], "advfirewall firewall add rule name=\"KALOMA PTME (partage Wi-Fi)\" dir=in action=allow " +
                                programme + " protocol=TCP localport=47820 profile=private");
    // Port changé, réseaux publics cochés.
    EXPECT_EQ(kaloma::commandesNetsh(EXE_ELODIE, 50123, true)[2],
              "advfirewall firewall add rule name=\"KALOMA PTME (partage Wi-Fi)\" dir=in action=allow " + programme +
                  " protocol=TCP localport=50123 profile=private,public");
    // Each command is prefixed with the quoted netsh path and joined with " & "; the whole chain
    // sits inside one outer pair of quotes, which the /s switch makes cmd remove.
    EXPECT_EQ(kaloma::parametresCmdNetsh("C:\\w\\netsh.exe", {"a b", "c"}),
              "/d /s /c \"\"C:\\w\\netsh.exe\" a b & \"C:\\w\\netsh.exe\" c\"");
}

TEST(PareFeu, CheminsRefusesDansLaLigneDeCommande) {
    // Spaces, "&" and parentheses are accepted since the path is quoted; an empty path, a quote, a
    // % sign and a line break are refused.
    const std::pair<std::string, bool> cas[] = {
        {EXE_ELODIE, true},
        {"D:\\Programmes & outils (x86)\\kaloma-ptme.exe", true},
        {"", false},
        {"C:\\a\"b\\kaloma-ptme.exe", false},
        {"C:\\%USERNAME%\\kaloma-ptme.exe", false},
        {"C:\\a\nb\\kaloma-ptme.exe", false},
    };
    // An empty refusal text means the path is accepted.
    for (const auto& [chemin, accepte] : cas) EXPECT_EQ(kaloma::refusCheminProgramme(chemin).empty(), accepte) << chemin;
}

// Le vrai chemin : ShellExecuteExW « runas » sur cmd, qui enchaîne les trois netsh (ici le témoin).
TEST(PareFeu, AutorisationEleveeLanceLesTroisCommandesDansLOrdre) {
    const fs::path dossier = dossierEssai("netsh");
    const fs::path journal = dossier / "journal.txt";
    // The witness netsh records each command line in the journal instead of changing the firewall.
    Variable netsh(L"KALOMA_NETSH", large(KALOMA_NETSH_TEMOIN_EXE));
    Variable chemin_journal(L"KALOMA_NETSH_JOURNAL", journal.wstring());
    kaloma::RegistreCommandes registre;
    kaloma::enregistrerCommandesPareFeu(registre);
    // Arguments go through the registry as JSON, the same route any other caller of the command
    // uses.
    const auto r = registre.appeler("autoriser_pare_feu", {{"port", 47821}, {"reseaux_publics", false}});
    ASSERT_TRUE(r.ok) << r.erreur;

    // The rule must name the running executable, here the test binary, so the expectation is built
    // from its own path.
    wchar_t exe[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::string programme = kaloma::texteUtf8(fs::path(std::wstring(exe, n)));
    std::string attendu;
    // The witness writes one line per launch with the program name and surrounding spaces removed,
    // so each line equals one command.
    for (const auto& c : kaloma::commandesNetsh(programme, 47821, false)) attendu += c + "\n";
    EXPECT_EQ(lire(journal), attendu);
    // L'état relu suit la réponse.
    const auto etat = nlohmann::json::parse(r.resultat.get<std::string>());
    EXPECT_TRUE(etat.contains("autorise") && etat.contains("profil") && etat["regle_bloquante"].is_boolean()) << etat;

    // netsh qui échoue : le message le dit.
    Variable code(L"KALOMA_NETSH_CODE", L"1");
    const auto echec = registre.appeler("autoriser_pare_feu", {{"port", 47821}, {"reseaux_publics", true}});
    EXPECT_FALSE(echec.ok);
    EXPECT_NE(echec.erreur.find("code 1"), std::string::npos) << echec.erreur;
    EXPECT_FALSE(registre.appeler("autoriser_pare_feu", {{"port", 0}, {"reseaux_publics", false}}).ok);
    fs::remove_all(dossier);
}

TEST(PareFeu, EtatLuSousWineSansPlanter) {
    // Under Wine the state may not be readable, so "inconnu" is accepted alongside real values.
    const auto etat = nlohmann::json(kaloma::etatPareFeuJson(kaloma::lireEtatPareFeu(47820)));
    const auto& a = etat["autorise"];
    EXPECT_TRUE(a.is_boolean() || a == "inconnu") << etat;
    EXPECT_TRUE(etat["profil"] == "prive" || etat["profil"] == "public" || etat["profil"] == "domaine" ||
                etat["profil"] == "inconnu")
        << etat;
}

TEST(Documents, RacineOneDriveSeulementPourUnCheminSousElle) {
    // OneDrive is the personal root; OneDriveCommercial, set with a trailing backslash, is the
    // work one.
    Variable perso(L"OneDrive", large("C:\\users\\Élodie\\OneDrive"));
    Variable pro(L"OneDriveCommercial", large("C:\\users\\Élodie\\OneDrive - CHU Talangaï\\"));
    // Matching ignores case, the root itself counts as under it, and "OneDriveAutre" shares only a
    // text prefix, not a path component, so it has no root; a found root is returned as spelled in
    // the variable, trailing backslash included.
    const std::pair<std::string, std::string> cas[] = {
        {"C:\\users\\Élodie\\OneDrive\\Documents\\KALOMA PTME", "C:\\users\\Élodie\\OneDrive"},
        {"c:\\USERS\\élodie\\onedrive\\Documents", "C:\\users\\Élodie\\OneDrive"},
        {"C:\\users\\Élodie\\OneDrive", "C:\\users\\Élodie\\OneDrive"},
        {"C:\\users\\Élodie\\OneDrive - CHU Talangaï\\Documents", "C:\\users\\Élodie\\OneDrive - CHU Talangaï\\"},
        {"C:\\users\\Élodie\\OneDriveAutre\\Documents", ""},
        {"C:\\users\\Élodie\\Documents", ""},
        {"D:\\Documents patients", ""},
    };
    for (const auto& [chemin, racine] : cas) {
        const auto r = kaloma::racineOneDrive(kaloma::cheminUtf8(chemin));
        // A missing root is compared as an empty string.
        EXPECT_EQ(r ? kaloma::texteUtf8(*r) : std::string(), racine) << chemin;
    }
}

TEST(Documents, DossierChoisiEtAvisOneDrive) {
    const fs::path dossier = dossierEssai("documents");
    // Pointing OneDrive at the test folder puts the chosen subfolder under it, so the onedrive
    // flag must be set.
    Variable perso(L"OneDrive", dossier.wstring());
    kaloma::RegistreCommandes registre;
    kaloma::enregistrerCommandesFichiers(registre);
    const std::string choisi = kaloma::texteUtf8(dossier / "Patients");
    // dossierBase replaces the default Documents folder.
    const auto info = registre.appeler("dossier_documents", {{"dossierApp", "KALOMA PTME"}, {"dossierBase", choisi}});
    ASSERT_TRUE(info.ok) << info.erreur;
    const auto j = nlohmann::json::parse(info.resultat.get<std::string>());
    EXPECT_EQ(j["dossier"], choisi);
    EXPECT_EQ(j["onedrive"], true);
    const auto r = registre.appeler("enregistrer_fichier_local", {{"dossierApp", "KALOMA PTME"}, {"nomFichier", "fiche.pdf"},
                                                                  {"contenuBase64", "JVBERi0="}, {"ouvrirApres", false},
                                                                  {"dossierBase", choisi}});
    ASSERT_TRUE(r.ok) << r.erreur;
    // With a chosen base the file goes straight into it, without a "KALOMA PTME" subfolder.
    EXPECT_EQ(r.resultat.get<std::string>(), kaloma::texteUtf8(dossier / "Patients" / "fiche.pdf"));
    EXPECT_EQ(lire(dossier / "Patients" / "fiche.pdf"), "%PDF-");
    // Un dossier relatif n'est jamais pris (il dépendrait du dossier courant).
    EXPECT_FALSE(registre.appeler("dossier_documents", {{"dossierApp", "KALOMA PTME"}, {"dossierBase", "Patients"}}).ok);
    fs::remove_all(dossier);
}

// Windows répond « accès refusé » quand un fichier doit remplacer un dossier du même nom, comme il le fait
// sous l'accès contrôlé aux dossiers : le message nomme le dossier et dit comment lever le refus.
TEST(Documents, AccesRefuseNommeLeDossierEtLeRemede) {
    const fs::path dossier = dossierEssai("refus");
    // A directory named fiche.pdf, holding content, cannot be replaced by the file, which Windows
    // reports as access denied.
    fs::create_directories(dossier / "fiche.pdf" / "ancienne");
    // Fields in order: app folder, file name, Base64 content, open after saving, chosen base
    // folder.
    const auto r = kaloma::enregistrer_fichier_local({"KALOMA PTME", "fiche.pdf", "JVBERi0=", false, kaloma::texteUtf8(dossier)});
    ASSERT_FALSE(r.ok);
    // The message names the chosen folder itself, not the file.
    EXPECT_NE(r.erreur.find("Accès refusé au dossier « " + kaloma::texteUtf8(dossier) + " »"), std::string::npos) << r.erreur;
    EXPECT_NE(r.erreur.find("Accès contrôlé aux dossiers"), std::string::npos) << r.erreur;
    EXPECT_NE(r.erreur.find("Paramètres"), std::string::npos) << r.erreur;
    // The failed save leaves the existing directory and its content in place.
    EXPECT_TRUE(fs::is_directory(dossier / "fiche.pdf" / "ancienne"));
    fs::remove_all(dossier);
}

// Les textes d'erreur d'accès refusé sont reconnus ; les autres non.
TEST(Documents, AccesRefuseReconnu) {
    // Recognition works on message text and on error codes, both Windows system codes and the
    // portable permission_denied.
    EXPECT_TRUE(kaloma::estAccesRefuse(kaloma::messageErreurWindows(ERROR_ACCESS_DENIED)));
    EXPECT_TRUE(kaloma::estAccesRefuse(std::error_code(ERROR_ACCESS_DENIED, std::system_category())));
    EXPECT_TRUE(kaloma::estAccesRefuse(std::make_error_code(std::errc::permission_denied)));
    // Disk full is a different failure and must not be taken for access denied.
    EXPECT_FALSE(kaloma::estAccesRefuse(kaloma::messageErreurWindows(ERROR_DISK_FULL)));
    EXPECT_FALSE(kaloma::estAccesRefuse(std::error_code(ERROR_DISK_FULL, std::system_category())));
}
