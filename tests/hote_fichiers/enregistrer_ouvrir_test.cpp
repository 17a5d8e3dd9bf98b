/*
 * Tests kaloma::enregistrer_fichier_local and kaloma::ouvrir_url_externe, called directly and
 * through the command registry, inside the EnvironnementTemoin fixture. Each test points
 * USERPROFILE or the other folder variables below the fixture's temporary root. It then calls the
 * function with a DemandeEnregistrement built from the application folder, file name, base64
 * content, open-after flag and an optional chosen folder. The checks cover the returned path, the
 * bytes on disk and the permission bits. Opening is observed through the fixture's fake xdg-open,
 * whose recorded argument lists are read back with appelsOuvreur; verifierAucunEnfant then
 * confirms that every launched process was reaped.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>

#include "commandes_fichiers.h"
#include "environnement_temoin.h"

namespace fs = std::filesystem;
using kaloma::DemandeEnregistrement;
using nlohmann::json;

namespace {

// Reads the whole file as raw bytes; a missing file yields an empty string, so a comparison with
// the expected content then fails.
std::string lire(const fs::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    std::stringstream contenu;
    contenu << flux.rdbuf();
    return contenu.str();
}

// Aucun enfant, donc aucun zombie : waitpid n'a personne à attendre.
void verifierAucunEnfant() {
    // errno is cleared first, so the ECHILD check reflects this waitpid call only.
    errno = 0;
    // With pid -1 and WNOHANG, waitpid returns -1 with ECHILD only when the process has no child
    // at all; a running child would make it return 0, and an unreaped zombie would return its pid.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

using EnregistrerFichierLocal = EnvironnementTemoin;

// The base folder comes from the first variable set, in the order USERPROFILE, HOME, LOCALAPPDATA,
// XDG_DATA_HOME, then TMPDIR. The first two get "/Documents" appended; the others are used as they
// are. For example, in the third row LOCALAPPDATA and XDG_DATA_HOME are both set, and LOCALAPPDATA
// wins, giving root/locales/KALOMA PTME/liste.csv.
TEST_F(EnregistrerFichierLocal, DossierDeBaseSelonLEnvironnement) {
    struct Cas {
        const char* profil;
        const char* maison;
        const char* locales;
        const char* xdg;
        const char* attendu;  // relatif à la racine du test
    };
    const Cas cas[] = {
        {"poste1", "maison", "locales", nullptr, "poste1/Documents"},
        {nullptr, "maison", "locales", nullptr, "maison/Documents"},
        {nullptr, nullptr, "locales", "xdg", "locales"},
        {nullptr, nullptr, nullptr, "xdg", "xdg"},
        {nullptr, nullptr, nullptr, nullptr, "tmp"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.attendu);
        // Every row sets or unsets all four variables, so no value leaks from the previous row;
        // TMPDIR stays set as the last fallback.
        c.profil ? definir("USERPROFILE", racine / c.profil) : retirer("USERPROFILE");
        c.maison ? definir("HOME", racine / c.maison) : retirer("HOME");
        c.locales ? definir("LOCALAPPDATA", racine / c.locales) : retirer("LOCALAPPDATA");
        c.xdg ? definir("XDG_DATA_HOME", racine / c.xdg) : retirer("XDG_DATA_HOME");
        definir("TMPDIR", racine / "tmp");
        // "QUJD" must decode to "ABC", as the read-back below checks.
        const auto r = kaloma::enregistrer_fichier_local({"KALOMA PTME", "liste.csv", "QUJD", false});
        ASSERT_TRUE(r.ok) << r.erreur;
        const fs::path attendu = racine / c.attendu / "KALOMA PTME" / "liste.csv";
        EXPECT_EQ(r.chemin, attendu.string());
        EXPECT_EQ(lire(attendu), "ABC");
    }
}

// Names are sanitized before use. An empty folder name, or one that is only dots or contains "..",
// falls back to "KALOMA". Slashes and each accented letter become a single "_". A file name that
// would leave the folder becomes "document-kaloma.pdf", and a leading dot is stripped.
TEST_F(EnregistrerFichierLocal, NomsNettoyesEtParDefaut) {
    definir("USERPROFILE", racine / "profil");
    const fs::path documents = racine / "profil" / "Documents";
    struct Cas {
        const char* dossier;
        const char* fichier;
        fs::path attendu;
    };
    const Cas cas[] = {
        {"", "a.pdf", documents / "KALOMA" / "a.pdf"},
        {"...", "a.pdf", documents / "KALOMA" / "a.pdf"},
        {"a..b", "a.pdf", documents / "KALOMA" / "a.pdf"},
        {"Mon Centre/Santé", "a.pdf", documents / "Mon Centre_Sant_" / "a.pdf"},
        {"KALOMA", "../../x.pdf", documents / "KALOMA" / "document-kaloma.pdf"},
        {"KALOMA", ".rapport.pdf", documents / "KALOMA" / "rapport.pdf"},
        {"../..", "/etc/passwd.txt", documents / "_" / "_etc_passwd.txt"},  // ".._.." → "_"
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.dossier) + " | " + c.fichier);
        const auto r = kaloma::enregistrer_fichier_local({c.dossier, c.fichier, "QUJD", false});
        ASSERT_TRUE(r.ok) << r.erreur;
        EXPECT_EQ(r.chemin, c.attendu.string());
        EXPECT_EQ(lire(c.attendu), "ABC");
    }
}

// Each name is tried with ouvrirApres false, then true. The type is judged by the last extension
// only, in any case: .pdf, .csv, .txt and .png save and open, while .json saves but refuses
// opening. Windows device names are refused whatever their case, even with a space before the
// extension. "console" and "com10" are not reserved. A trailing dot or space is refused.
TEST_F(EnregistrerFichierLocal, SeulsLesTypesDeLApplicationSEnregistrentEtSOuvrent) {
    definir("USERPROFILE", racine / "profil");
    const fs::path dossier = racine / "profil" / "Documents" / "KALOMA";
    enum Issue { Ouvert, EnregistreSansOuvrir, Refuse };
    const struct {
        const char* nom;
        Issue sans_ouvrir;  // issue avec ouvrirApres faux (Ouvert = enregistré)
        Issue avec_ouvrir;
        const char* erreur;  // début du message de refus
    } cas[] = {
        {"rapport.pdf", Ouvert, Ouvert, ""},
        {"rapport.PDF", Ouvert, Ouvert, ""},
        {"liste.csv", Ouvert, Ouvert, ""},
        {"note.txt", Ouvert, Ouvert, ""},
        {"code.png", Ouvert, Ouvert, ""},
        {"sync-ptm-1.json", Ouvert, Refuse, "Ouverture refusée"},
        {"ptm-sauvegarde-1.kaloma.json", Ouvert, Refuse, "Ouverture refusée"},
        {"x.bat", Refuse, Refuse, "Nom de fichier refusé : seuls"},
        {"x.pdf.bat", Refuse, Refuse, "Nom de fichier refusé : seuls"},
        {"x.bat.pdf", Ouvert, Ouvert, ""},
        {"x.hta", Refuse, Refuse, "Nom de fichier refusé : seuls"},
        {"x.lnk", Refuse, Refuse, "Nom de fichier refusé : seuls"},
        {"x.url", Refuse, Refuse, "Nom de fichier refusé : seuls"},
        {"x.jar", Refuse, Refuse, "Nom de fichier refusé : seuls"},
        {"x.desktop", Refuse, Refuse, "Nom de fichier refusé : seuls"},
        {"x.sh", Refuse, Refuse, "Nom de fichier refusé : seuls"},
        {"sans-extension", Refuse, Refuse, "Nom de fichier refusé : seuls"},
        {"CON.pdf", Refuse, Refuse, "Nom de fichier refusé : « CON.pdf » est un nom réservé"},
        {"nul", Refuse, Refuse, "Nom de fichier refusé : « nul » est un nom réservé"},
        {"Com3.csv", Refuse, Refuse, "Nom de fichier refusé : « Com3.csv » est un nom réservé"},
        {"lpt9.txt", Refuse, Refuse, "Nom de fichier refusé : « lpt9.txt » est un nom réservé"},
        {"aux .pdf", Refuse, Refuse, "Nom de fichier refusé : « aux .pdf » est un nom réservé"},
        {"console.pdf", Ouvert, Ouvert, ""},
        {"com10.pdf", Ouvert, Ouvert, ""},
        {"rapport.pdf.", Refuse, Refuse, "Nom de fichier refusé : il ne peut pas finir"},
        {"rapport.pdf ", Refuse, Refuse, "Nom de fichier refusé : il ne peut pas finir"},
        {"x.bat.", Refuse, Refuse, "Nom de fichier refusé : il ne peut pas finir"},
    };
    for (const bool ouvrir : {false, true}) {
        for (const auto& c : cas) {
            SCOPED_TRACE(std::string(c.nom) + (ouvrir ? " (ouvrir)" : ""));
            // Removing the folder before each case lets the refusal branch prove that nothing, not
            // even the folder, was created.
            fs::remove_all(dossier);
            const Issue attendue = ouvrir ? c.avec_ouvrir : c.sans_ouvrir;
            const auto r = kaloma::enregistrer_fichier_local({"KALOMA", c.nom, "QUJD", ouvrir});
            if (attendue == Refuse) {
                EXPECT_FALSE(r.ok);
                EXPECT_TRUE(r.erreur.starts_with(c.erreur)) << r.erreur;
                // Refusé : rien d'écrit, pas même le dossier.
                EXPECT_FALSE(fs::exists(dossier));
            } else {
                ASSERT_TRUE(r.ok) << r.erreur;
                EXPECT_EQ(lire(r.chemin), "ABC");
            }
        }
    }
    // Un seul appel à l'ouvreur par nom ouvert, jamais pour un refus : pdf, PDF, csv, txt, png, bat.pdf, console, com10.
    const auto appels = appelsOuvreur(8);
    EXPECT_EQ(appels.size(), 8u);
    for (const auto& appel : appels) {
        // Each recorded call must carry exactly one argument, the saved path; "x.bat.pdf" passes
        // the check because its extension is ".pdf".
        ASSERT_EQ(appel.size(), 1u);
        const std::string extension = fs::path(appel[0]).extension().string();
        EXPECT_TRUE(extension == ".pdf" || extension == ".PDF" || extension == ".csv" || extension == ".txt" || extension == ".png")
            << appel[0];
    }
    // After the eight launches, no child process is left unreaped.
    verifierAucunEnfant();
}

TEST_F(EnregistrerFichierLocal, FichiersEtDossiersPourLUtilisatriceSeuleQuelQueSoitLeMasque) {
    definir("USERPROFILE", racine / "profil");
    const auto mode = [](const fs::path& p) {
        struct stat infos {};
        EXPECT_EQ(::stat(p.c_str(), &infos), 0) << p;
        return infos.st_mode & 0777;
    };
    // Un dossier de l'application laissé ouvert par une version précédente est refermé.
    fs::create_directories(racine / "profil" / "Documents" / "Ancien");
    fs::permissions(racine / "profil" / "Documents" / "Ancien", fs::perms(0755));
    // Setting the umask to 0 means any permission bits the code does not restrict explicitly would
    // show up. The umask is restored before the ASSERT, because a failing ASSERT returns from the
    // test early.
    const mode_t avant = ::umask(0);
    const auto r = kaloma::enregistrer_fichier_local({"KALOMA PTME", "liste.csv", "QUJD", false});
    const auto ancien = kaloma::enregistrer_fichier_local({"Ancien", "liste.csv", "QUJD", false});
    ::umask(avant);
    ASSERT_TRUE(r.ok && ancien.ok) << r.erreur << ancien.erreur;
    EXPECT_EQ(mode(r.chemin), 0600u);
    EXPECT_EQ(mode(racine / "profil" / "Documents" / "KALOMA PTME"), 0700u);
    EXPECT_EQ(mode(ancien.chemin), 0600u);
    EXPECT_EQ(mode(racine / "profil" / "Documents" / "Ancien"), 0700u);
    // Un dossier choisi pour les documents (Paramètres) garde ses droits ; le fichier, lui, reste privé.
    const fs::path choisi = racine / "partage-equipe";
    fs::create_directories(choisi);
    fs::permissions(choisi, fs::perms(0755));
    // The fifth field is the chosen base folder; its existing 0755 mode is left alone while the
    // file inside is still created as 0600.
    const auto dans_choisi = kaloma::enregistrer_fichier_local({"KALOMA PTME", "liste.csv", "QUJD", false, choisi.string()});
    ASSERT_TRUE(dans_choisi.ok) << dans_choisi.erreur;
    EXPECT_EQ(mode(dans_choisi.chemin), 0600u);
    EXPECT_EQ(mode(choisi), 0755u);
}

TEST_F(EnregistrerFichierLocal, OctetsExactsEtRemplacementEntier) {
    definir("USERPROFILE", racine / "profil");
    const fs::path cible = racine / "profil" / "Documents" / "KALOMA" / "sauvegarde.json";
    // "QUJDREVGR0g=" decodes to eight bytes, so the shorter write that follows must truncate the
    // file.
    ASSERT_TRUE(kaloma::enregistrer_fichier_local({"KALOMA", "sauvegarde.json", "QUJDREVGR0g=", false}).ok);
    EXPECT_EQ(lire(cible), "ABCDEFGH");
    // Un contenu plus court remplace tout l'ancien (rien ne traîne à la fin), octets nuls compris.
    const auto r = kaloma::enregistrer_fichier_local({"KALOMA", "sauvegarde.json", "AAEC\n/w==", false});
    ASSERT_TRUE(r.ok) << r.erreur;
    EXPECT_EQ(lire(cible), std::string("\x00\x01\x02\xff", 4));
    // Aucun fichier temporaire ne reste à côté.
    std::size_t n = 0;
    // The folder holds exactly one entry, so the write leaves nothing but the final file.
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(cible.parent_path())) ++n;
    EXPECT_EQ(n, 1u);
}

// Lengths count the whole name, ".pdf" included; 255 bytes is the usual per-name limit on Linux
// file systems.
TEST_F(EnregistrerFichierLocal, NomsLongsJusquALaLimiteDuSysteme) {
    definir("USERPROFILE", racine / "profil");
    // Le nom temporaire ne doit pas dépasser la limite de 255 octets avant le nom final.
    for (const std::size_t longueur : {240u, 250u, 255u}) {
        // For example, longueur 255 gives 251 'n' characters plus ".pdf", exactly 255 bytes.
        const std::string nom = std::string(longueur - 4, 'n') + ".pdf";
        const auto r = kaloma::enregistrer_fichier_local({"KALOMA", nom, "YWJj", false});
        ASSERT_TRUE(r.ok) << longueur << " : " << r.erreur;
        EXPECT_EQ(lire(racine / "profil" / "Documents" / "KALOMA" / nom), "abc");
    }
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(racine / "profil" / "Documents" / "KALOMA")) ++n;
    // Three distinct names give three files, and no extra entry remains.
    EXPECT_EQ(n, 3u);
}

// Base64 is decoded before any folder is created, so a bad character leaves even the profile
// folder absent. The text after the colon in the other messages is the operating system's
// description of the error.
TEST_F(EnregistrerFichierLocal, ErreursDuTexte) {
    definir("USERPROFILE", racine / "profil");
    // Base64 invalide : rien n'est écrit, pas même le dossier.
    auto r = kaloma::enregistrer_fichier_local({"KALOMA", "a.pdf", "QU*D", true});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, "Caractère base64 invalide");
    EXPECT_FALSE(fs::exists(racine / "profil"));

    // Un fichier ordinaire à la place de Documents : le dossier ne peut pas être créé.
    fs::create_directories(racine / "profil");
    std::ofstream(racine / "profil" / "Documents") << "pas un dossier";
    r = kaloma::enregistrer_fichier_local({"KALOMA", "a.pdf", "QUJD", false});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, "Création dossier impossible : Not a directory");

    // Un dossier porte déjà le nom du fichier : l'écriture échoue, le dossier créé reste.
    definir("USERPROFILE", racine / "autre");
    // A directory named a.pdf occupies the target path, so creating KALOMA succeeds but writing
    // the file fails.
    fs::create_directories(racine / "autre" / "Documents" / "KALOMA" / "a.pdf");
    r = kaloma::enregistrer_fichier_local({"KALOMA", "a.pdf", "QUJD", true});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, "Écriture fichier impossible : Is a directory");
    EXPECT_TRUE(fs::is_directory(racine / "autre" / "Documents" / "KALOMA" / "a.pdf"));
    // Aucune ouverture après un échec.
    EXPECT_TRUE(appelsOuvreur(1, std::chrono::milliseconds(300)).empty());
}

TEST_F(EnregistrerFichierLocal, OuvrirApresLanceLOuvreurAvecLeCheminCommeSeulArgument) {
    definir("USERPROFILE", racine / "profil");
    // In the saved name, "&", ";", "$", "(" and ")" each become "_", the accented letter becomes
    // one "_", and spaces are kept. The opener receives that path as its only argument.
    const auto r = kaloma::enregistrer_fichier_local({"KALOMA PTME", "fiche & mère; $(x).pdf", "QUJD", true});
    ASSERT_TRUE(r.ok) << r.erreur;
    const auto appels = appelsOuvreur(1);
    ASSERT_EQ(appels.size(), 1u);
    EXPECT_EQ(appels[0], std::vector<std::string>{r.chemin});
    EXPECT_EQ(r.chemin, (racine / "profil" / "Documents" / "KALOMA PTME" / "fiche _ m_re_ __x_.pdf").string());
    verifierAucunEnfant();
}

TEST_F(EnregistrerFichierLocal, UnOuvreurIntrouvableNEmpechePasLEnregistrement) {
    definir("USERPROFILE", racine / "profil");
    // PATH points to an empty folder, so xdg-open cannot be found; the save must still report
    // success.
    definir("PATH", racine / "vide");
    const auto r = kaloma::enregistrer_fichier_local({"KALOMA", "a.pdf", "QUJD", true});
    ASSERT_TRUE(r.ok) << r.erreur;
    EXPECT_EQ(lire(r.chemin), "ABC");
}

using OuvrirUrlExterne = EnvironnementTemoin;

TEST_F(OuvrirUrlExterne, SeulLePrefixeWhatsAppEstOuvertEtIntact) {
    const std::string refuses[] = {
        "HTTPS://wa.me/221770000000",
        "http://wa.me/221770000000",
        "https://wa.me",
        "https://WA.ME/221",
        "https://evil.example/?https://wa.me/",
        " https://wa.me/221",
        "",
        "file:///etc/passwd",
        "https://wa.me/221\nhttps://evil.example",
    };
    for (const auto& url : refuses) {
        SCOPED_TRACE(url);
        EXPECT_EQ(kaloma::ouvrir_url_externe(url), "Lien refusé : seule l'ouverture volontaire de WhatsApp est autorisée.");
    }
    const std::string acceptes[] = {
        "https://wa.me/",
        "https://wa.me/221770000000?text=Bonjour%20%C3%A0%20vous & echo pirate | cat; $(id) `id` 'x' \"y\"",
    };
    for (const auto& url : acceptes) {
        SCOPED_TRACE(url);
        EXPECT_EQ(kaloma::ouvrir_url_externe(url), "");
    }
    // The first wait collects both accepted calls; the second, asking for three within 300 ms,
    // checks that no refused link launched anything.
    const auto appels = appelsOuvreur(2);
    // Les liens refusés n'ont rien lancé ; chaque lien accepté arrive comme un seul argument intact.
    ASSERT_EQ(appelsOuvreur(3, std::chrono::milliseconds(300)).size(), 2u);
    // A multiset is used because the two launches may finish in either order.
    std::multiset<std::vector<std::string>> recus(appels.begin(), appels.end());
    EXPECT_EQ(recus.count({acceptes[0]}), 1u);
    EXPECT_EQ(recus.count({acceptes[1]}), 1u);
    verifierAucunEnfant();
}

TEST_F(OuvrirUrlExterne, OuvreurIntrouvable) {
    definir("PATH", racine / "vide");
    // Unlike a save, opening a link reports a missing opener as an error: a fixed prefix followed
    // by a non-empty reason.
    const std::string erreur = kaloma::ouvrir_url_externe("https://wa.me/221");
    EXPECT_TRUE(erreur.starts_with("Ouverture externe impossible : ")) << erreur;
    EXPECT_GT(erreur.size(), std::string("Ouverture externe impossible : ").size());
}

// The registry checks that each argument is present and has the right type, and produces the exact
// messages below. Nothing is created under the profile and nothing is launched. Valid calls then
// return the saved path as a JSON string, and a null result for a link that was opened.
TEST_F(OuvrirUrlExterne, LeRegistreRefuseAvantDeLancerQuoiQueCeSoit) {
    kaloma::RegistreCommandes registre;
    kaloma::enregistrerCommandesFichiers(registre);
    definir("USERPROFILE", racine / "profil");
    struct Cas {
        const char* commande;
        json arguments;
        const char* erreur;
    };
    const Cas cas[] = {
        {"ouvrir_url_externe", json::object(), "Argument manquant : url"},
        {"ouvrir_url_externe", {{"url", 12}}, "Argument invalide : url (texte attendu)"},
        {"enregistrer_fichier_local",
         {{"dossierApp", "K"}, {"nomFichier", "a.pdf"}, {"contenuBase64", "QUJD"}, {"ouvrirApres", "oui"}},
         "Argument invalide : ouvrirApres (booléen attendu)"},
        {"enregistrer_fichier_local", {{"dossierApp", "K"}, {"nomFichier", "a.pdf"}, {"ouvrirApres", true}},
         "Argument manquant : contenuBase64"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.arguments.dump());
        const auto r = registre.appeler(c.commande, c.arguments);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.erreur, c.erreur);
    }
    EXPECT_FALSE(fs::exists(racine / "profil"));
    EXPECT_TRUE(appelsOuvreur(1, std::chrono::milliseconds(300)).empty());

    const auto ok = registre.appeler("enregistrer_fichier_local",
                                     {{"dossierApp", "KALOMA PTME"}, {"nomFichier", "a.pdf"}, {"contenuBase64", "QUJD"},
                                      {"ouvrirApres", false}});
    ASSERT_TRUE(ok.ok) << ok.erreur;
    EXPECT_EQ(ok.resultat, json((racine / "profil" / "Documents" / "KALOMA PTME" / "a.pdf").string()));
    const auto lien = registre.appeler("ouvrir_url_externe", {{"url", "https://wa.me/221"}});
    EXPECT_TRUE(lien.ok);
    EXPECT_TRUE(lien.resultat.is_null());
}

}  // namespace
