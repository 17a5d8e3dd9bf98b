/*
 * Tests the JSON line console at three levels. traiterLigneConsole maps one line to one response
 * object, executerConsole loops over a stream and runs an end-of-input callback, and the real
 * binary is spawned with its standard streams redirected to files. registreTemoin supplies three
 * fake commands, one of which counts stop requests through a reference. The binary tests clear the
 * display variables and point USERPROFILE at a temporary folder, then restore the environment.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console.h"

extern char** environ;

using kaloma::RegistreCommandes;
using kaloma::ResultatCommande;
using kaloma::TypeArgument;
using nlohmann::json;

namespace {

// The stop lambda captures arrets by reference, so the counter must outlive the registry; each
// test declares it first.
RegistreCommandes registreTemoin(int& arrets) {
    RegistreCommandes r;
    // The registry checks the url type before this runs. "refus" returns non-ASCII text to check
    // that UTF-8 reaches the response unchanged.
    r.enregistrer("ouvrir_url_externe", {{"url", TypeArgument::Texte}}, [](const json& a) {
        if (a["url"] == "refus") return ResultatCommande::echec("Refusé : « é »");
        return ResultatCommande::rien();
    });
    r.enregistrer("etat", {}, [](const json&) { return ResultatCommande::texte("{\"actif\":false}"); });
    r.enregistrer("arreter_serveur_wifi", {}, [&arrets](const json&) {
        ++arrets;
        return ResultatCommande::rien();
    });
    return r;
}

TEST(Console, UneLigneJsonParLigneLue) {
    int arrets = 0;
    const RegistreCommandes registre = registreTemoin(arrets);
    struct Cas {
        const char* entree;
        const char* sortie;
    };
    // The cases cover omitted or empty arguments, an array in place of an object, an unknown
    // command, unreadable or non-object lines, a non-text command key, and a trailing \r that must
    // not change the answer.
    const Cas cas[] = {
        {R"({"commande":"etat","arguments":{}})", R"({"ok":true,"resultat":"{\"actif\":false}"})"},
        {R"({"commande":"etat"})", R"({"ok":true,"resultat":"{\"actif\":false}"})"},
        {"{\"commande\":\"etat\"}\r", R"({"ok":true,"resultat":"{\"actif\":false}"})"},
        {R"({"commande":"ouvrir_url_externe","arguments":{"url":"x"}})", R"({"ok":true,"resultat":null})"},
        {R"({"commande":"ouvrir_url_externe","arguments":{"url":"refus"}})", R"({"ok":false,"erreur":"Refusé : « é »"})"},
        {R"({"commande":"ouvrir_url_externe","arguments":{}})", R"({"ok":false,"erreur":"Argument manquant : url"})"},
        {R"({"commande":"ouvrir_url_externe"})", R"({"ok":false,"erreur":"Argument manquant : url"})"},
        {R"({"commande":"ouvrir_url_externe","arguments":[1]})",
         R"({"ok":false,"erreur":"Arguments invalides : objet JSON attendu"})"},
        {R"({"commande":"nulle_part","arguments":{}})", R"({"ok":false,"erreur":"Commande inconnue : nulle_part"})"},
        {"pas du json", R"({"ok":false,"erreur":"Ligne illisible : objet JSON attendu"})"},
        {"", R"({"ok":false,"erreur":"Ligne illisible : objet JSON attendu"})"},
        {"[1,2]", R"({"ok":false,"erreur":"Ligne illisible : objet JSON attendu"})"},
        {R"({"commande":7})", R"({"ok":false,"erreur":"Ligne illisible : clé \"commande\" (texte) attendue"})"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.entree);
        EXPECT_EQ(kaloma::traiterLigneConsole(registre, c.entree), c.sortie);
    }
}

TEST(Console, RepondAChaqueLigneEtArreteLeServeurEnFinDEntree) {
    int arrets = 0;
    const RegistreCommandes registre = registreTemoin(arrets);
    // The input holds a valid line, an empty line and an unknown command with no final newline.
    // The empty line gets the unreadable-line error, and the last line is still processed.
    std::istringstream entree("{\"commande\":\"etat\"}\n\n{\"commande\":\"inconnue\"}");
    std::ostringstream sortie;
    // The callback stops through the registry, so arrets equal to 1 proves it ran once, after the
    // stream ended.
    kaloma::executerConsole(registre, entree, sortie, [&] { registre.appeler("arreter_serveur_wifi", nullptr); });
    EXPECT_EQ(sortie.str(),
              "{\"ok\":true,\"resultat\":\"{\\\"actif\\\":false}\"}\n"
              "{\"ok\":false,\"erreur\":\"Ligne illisible : objet JSON attendu\"}\n"
              "{\"ok\":false,\"erreur\":\"Commande inconnue : inconnue\"}\n");
    EXPECT_EQ(arrets, 1);
}

// Lance le vrai binaire, entrée, sortie et erreurs redirigées vers des fichiers.
std::vector<std::string> executerBinaire(const std::string& entree, int& statut, std::string option = "--headless",
                                         std::string* erreurs = nullptr) {
    // The per-process folder name keeps concurrent test processes apart; the folder is removed at
    // the end.
    const auto dossier = std::filesystem::temp_directory_path() / ("kaloma-console-" + std::to_string(getpid()));
    std::filesystem::create_directories(dossier);
    const auto chemin_entree = dossier / "entree.txt";
    const auto chemin_sortie = dossier / "sortie.txt";
    std::ofstream(chemin_entree, std::ios::binary) << entree;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0, 1 and 2 are reopened onto the files in the child only, leaving the test's own
    // streams untouched.
    posix_spawn_file_actions_addopen(&actions, 0, chemin_entree.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, chemin_sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto chemin_erreurs = dossier / "erreurs.txt";
    posix_spawn_file_actions_addopen(&actions, 2, chemin_erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string binaire = KALOMA_BINAIRE;
    // An empty option passes no argument at all, so argv ends right after the program name.
    char* argv[] = {binaire.data(), option.empty() ? nullptr : option.data(), nullptr};
    pid_t pid = 0;
    // statut stays -1 if spawning fails, which is not a normal exit status, so the callers'
    // WIFEXITED assertion fails.
    statut = -1;
    if (posix_spawn(&pid, binaire.c_str(), &actions, nullptr, argv, environ) == 0) {
        waitpid(pid, &statut, 0);
    }
    posix_spawn_file_actions_destroy(&actions);

    std::vector<std::string> lignes;
    std::ifstream sortie(chemin_sortie);
    // Lines are read with getline, so each response loses its trailing newline.
    for (std::string ligne; std::getline(sortie, ligne);) lignes.push_back(ligne);
    if (erreurs != nullptr) {
        std::ifstream flux(chemin_erreurs);
        std::stringstream contenu;
        contenu << flux.rdbuf();
        *erreurs = contenu.str();
    }
    std::filesystem::remove_all(dossier);
    return lignes;
}

TEST(Console, LeBinaireParleLeProtocoleSansAffichage) {
    // Aucun affichage : la console ne doit pas en avoir besoin. Les fichiers vont dans un profil temporaire.
    const auto profil = std::filesystem::temp_directory_path() / ("kaloma-profil-" + std::to_string(getpid()));
    // DISPLAY is saved and removed so the child cannot open a window, and USERPROFILE redirects
    // where the saved file is written.
    const char* affichage = std::getenv("DISPLAY");
    const std::string sauve = affichage ? affichage : "";
    unsetenv("DISPLAY");
    setenv("USERPROFILE", profil.c_str(), 1);
    int statut = 0;
    // Six lines in order: missing url, garbage, unknown command, a valid save, a link that is not
    // allowed, and ouvrirApres given as text.
    const auto lignes = executerBinaire(
        "{\"commande\":\"ouvrir_url_externe\",\"arguments\":{}}\n"
        "n'importe quoi\n"
        "{\"commande\":\"inconnue\",\"arguments\":{}}\n"
        "{\"commande\":\"enregistrer_fichier_local\",\"arguments\":{\"dossierApp\":\"KALOMA PTME\","
        "\"nomFichier\":\"liste.csv\",\"contenuBase64\":\"QUJD\",\"ouvrirApres\":false}}\n"
        "{\"commande\":\"ouvrir_url_externe\",\"arguments\":{\"url\":\"http://wa.me/1\"}}\n"
        "{\"commande\":\"enregistrer_fichier_local\",\"arguments\":{\"dossierApp\":\"K\","
        "\"nomFichier\":\"a\",\"contenuBase64\":\"QUJD\",\"ouvrirApres\":\"non\"}}",
        statut);
    unsetenv("USERPROFILE");
    if (affichage) setenv("DISPLAY", sauve.c_str(), 1);

    // ASSERT stops the test if the child crashed or never started, before its exit code is read.
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0);
    // The save lands under profile/Documents/dossierApp/nomFichier, and the full path is the
    // command's result; its content is then checked to be ABC.
    const auto fichier = profil / "Documents" / "KALOMA PTME" / "liste.csv";
    const std::vector<std::string> attendues = {
        R"({"ok":false,"erreur":"Argument manquant : url"})",
        R"({"ok":false,"erreur":"Ligne illisible : objet JSON attendu"})",
        R"({"ok":false,"erreur":"Commande inconnue : inconnue"})",
        "{\"ok\":true,\"resultat\":\"" + fichier.string() + "\"}",
        R"({"ok":false,"erreur":"Lien refusé : seule l'ouverture volontaire de WhatsApp est autorisée."})",
        R"x({"ok":false,"erreur":"Argument invalide : ouvrirApres (booléen attendu)"})x",
    };
    EXPECT_EQ(lignes, attendues);
    std::ifstream flux(fichier);
    std::string contenu;
    std::getline(flux, contenu);
    EXPECT_EQ(contenu, "ABC");
    std::filesystem::remove_all(profil);
}

// Without the headless option and with both display variables cleared, startup must fail: a
// non-zero exit, nothing on stdout and the startup message on stderr.
TEST(Console, SansAffichageLaFenetreEchoueAvecLeMessageDeDemarrage) {
    const char* affichage = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string sauve = affichage ? affichage : "", sauve_wayland = wayland ? wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    int statut = 0;
    std::string erreurs;
    const auto lignes = executerBinaire("", statut, "", &erreurs);
    if (affichage) setenv("DISPLAY", sauve.c_str(), 1);
    if (wayland) setenv("WAYLAND_DISPLAY", sauve_wayland.c_str(), 1);

    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_NE(WEXITSTATUS(statut), 0);
    EXPECT_TRUE(lignes.empty());
    EXPECT_NE(erreurs.find("Erreur au démarrage de l'application KALOMA : aucun affichage graphique disponible"),
              std::string::npos)
        << erreurs;

    // An unknown option must exit with code 2 and name itself at the very start of stderr.
    executerBinaire("", statut, "--inconnue", &erreurs);
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 2);
    EXPECT_TRUE(erreurs.starts_with("Option inconnue : --inconnue")) << erreurs;
}

}  // namespace
