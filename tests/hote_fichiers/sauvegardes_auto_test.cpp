/*
 * Tests the automatic-backup commands registered by kaloma::enregistrerCommandesSauvegardes. They
 * cover the default folder, checking or creating a chosen folder, and writing, reading, listing
 * and deleting backup files inside it. The SauvegardesAuto fixture adds a registry and a target
 * folder, whose path has a space and an accented letter and which SetUp does not create. Each file
 * command takes that folder plus a name that must match estNomSauvegardeAuto's exact pattern.
 * Content travels as base64 in both directions. The tests check that other names, folders posing
 * as files, and missing folders are refused or skipped without touching other files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base64.h"
#include "commandes_sauvegardes.h"
#include "environnement_temoin.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A valid name is "ptm-sauvegarde-auto-", then 8 digits, a hyphen, 6 digits, and ".kaloma.json".
constexpr const char* NOM = "ptm-sauvegarde-auto-20261214-083000.kaloma.json";

std::string lire(const fs::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    std::stringstream contenu;
    contenu << flux.rdbuf();
    return contenu.str();
}

void ecrire(const fs::path& chemin, const std::string& texte) {
    // Unlike the commands under test, this helper creates missing parent folders itself.
    fs::create_directories(chemin.parent_path());
    std::ofstream(chemin, std::ios::binary) << texte;
}

class SauvegardesAuto : public EnvironnementTemoin {
protected:
    void SetUp() override {
        // The base SetUp must run first, because it creates racine, from which dossier is derived.
        EnvironnementTemoin::SetUp();
        kaloma::enregistrerCommandesSauvegardes(registre);
        dossier = racine / "cle USB" / "Sauvegardes été";
    }
    kaloma::ResultatCommande appeler(const char* commande, json arguments) { return registre.appeler(commande, arguments); }

    kaloma::RegistreCommandes registre;
    fs::path dossier;
};

// The pattern is case sensitive and needs exact digit counts; it allows no extra suffix and no
// path component.
TEST(NomSauvegardeAuto, SeulLeModeleExactPasse) {
    const std::pair<const char*, bool> cas[] = {
        {NOM, true},
        {"ptm-sauvegarde-auto-20260101-000000.kaloma.json", true},
        {"ptm-sauvegarde-1765700000000.kaloma.json", false},  // fichier manuel
        {"ptm-sauvegarde-auto-2026121-083000.kaloma.json", false},
        {"ptm-sauvegarde-auto-20261214_083000.kaloma.json", false},
        {"ptm-sauvegarde-auto-2026121a-083000.kaloma.json", false},
        {"ptm-sauvegarde-auto-20261214-083000.kaloma.json.tmp", false},
        {"../ptm-sauvegarde-auto-20261214-083000.kaloma.json", false},
        {"ptm-sauvegarde-auto-20261214-08300/.kaloma.json", false},
        {"PTM-sauvegarde-auto-20261214-083000.kaloma.json", false},
        {"", false},
    };
    for (const auto& [nom, attendu] : cas) EXPECT_EQ(kaloma::estNomSauvegardeAuto(nom), attendu) << nom;
}

TEST_F(SauvegardesAuto, DossierParDefautSousLesDocuments) {
    definir("USERPROFILE", racine / "poste1");
    const auto r = appeler("dossier_sauvegardes_defaut", {{"dossierApp", "KALOMA PTME"}});
    ASSERT_TRUE(r.ok) << r.erreur;
    // The result is USERPROFILE/Documents/<dossierApp>/Sauvegardes, computed without creating
    // anything.
    EXPECT_EQ(r.resultat, json((racine / "poste1" / "Documents" / "KALOMA PTME" / "Sauvegardes").string()));
    EXPECT_FALSE(fs::exists(racine / "poste1"));  // rien n'est créé avant le choix
}

TEST_F(SauvegardesAuto, VerificationCreeLeDossierEtNeLaisseRien) {
    // Checking creates the missing folders, and whatever probe it uses leaves the folder empty.
    const auto r = appeler("verifier_dossier_sauvegardes", {{"dossier", dossier.string()}});
    ASSERT_TRUE(r.ok) << r.erreur;
    EXPECT_EQ(r.resultat, json(dossier.string()));
    EXPECT_TRUE(fs::is_directory(dossier));
    EXPECT_TRUE(fs::is_empty(dossier));

    ecrire(racine / "fichier", "x");
    // An empty path and a path with a newline share one message. A relative path is refused before
    // anything is created, as checked after the loop. A path below a regular file fails at
    // creation.
    const std::pair<std::string, std::string> refus[] = {
        {"", "Dossier de sauvegarde invalide : chemin vide ou illisible"},
        {"relatif/Sauvegardes", "Dossier de sauvegarde invalide : chemin absolu attendu"},
        {(racine / "a\nb").string(), "Dossier de sauvegarde invalide : chemin vide ou illisible"},
        {(racine / "fichier" / "dessous").string(), "Création dossier impossible : "},
    };
    for (const auto& [chemin, debut] : refus) {
        const auto e = appeler("verifier_dossier_sauvegardes", {{"dossier", chemin}});
        EXPECT_FALSE(e.ok) << chemin;
        EXPECT_TRUE(e.erreur.starts_with(debut)) << e.erreur;
    }
    EXPECT_FALSE(fs::exists("relatif"));
}

TEST_F(SauvegardesAuto, EcritureLectureListeEtSuppressionDesSeulsFichiersAutomatiques) {
    fs::create_directories(dossier);
    const std::string autres[] = {"ptm-sauvegarde-1765700000000.kaloma.json", "notes.txt", "ptm-sauvegarde-auto-x.kaloma.json"};
    for (const auto& nom : autres) ecrire(dossier / nom, "à garder");
    // A directory bearing a valid automatic name checks that listing and deleting only consider
    // regular files.
    fs::create_directories(dossier / "ptm-sauvegarde-auto-20260101-000000.kaloma.json");  // un dossier, pas un fichier

    const auto ecrit = appeler("ecrire_sauvegarde_auto", {{"dossier", dossier.string()}, {"nomFichier", NOM}, {"contenuBase64", "QUJD"}});
    ASSERT_TRUE(ecrit.ok) << ecrit.erreur;
    EXPECT_EQ(ecrit.resultat, json((dossier / NOM).string()));
    EXPECT_EQ(lire(dossier / NOM), "ABC");
    const auto relu = appeler("lire_sauvegarde_auto", {{"dossier", dossier.string()}, {"nomFichier", NOM}});
    ASSERT_TRUE(relu.ok) << relu.erreur;
    // Reading re-encodes the file in base64, so "ABC" comes back as "QUJD".
    EXPECT_EQ(relu.resultat, json("QUJD"));

    const auto liste = appeler("lister_sauvegardes_auto", {{"dossier", dossier.string()}});
    ASSERT_TRUE(liste.ok) << liste.erreur;
    // The listing is a JSON array serialized as text, so it is parsed before comparison. Only NOM
    // appears; the manual backup, the notes, the malformed automatic name and the directory are
    // left out.
    EXPECT_EQ(json::parse(liste.resultat.get<std::string>()), json::array({NOM}));

    // Tout autre nom est refusé avant de toucher au disque, y compris une tentative de sortir du dossier.
    ecrire(racine / "cle USB" / "victime.json", "intact");
    // Every name the pattern rejects, including one leading out of the folder, gets the same
    // prefix from delete and read. Write must fail for each of them too.
    for (const std::string& nom : {autres[0], autres[1], autres[2], std::string("../victime.json")}) {
        for (const char* commande : {"supprimer_sauvegarde_auto", "lire_sauvegarde_auto"}) {
            const auto r = appeler(commande, {{"dossier", dossier.string()}, {"nomFichier", nom}});
            EXPECT_FALSE(r.ok) << commande << ' ' << nom;
            EXPECT_TRUE(r.erreur.starts_with("Nom de sauvegarde automatique refusé : ")) << r.erreur;
        }
        const auto r = appeler("ecrire_sauvegarde_auto", {{"dossier", dossier.string()}, {"nomFichier", nom}, {"contenuBase64", "QUJD"}});
        EXPECT_FALSE(r.ok) << nom;
    }
    for (const auto& nom : autres) EXPECT_EQ(lire(dossier / nom), "à garder") << nom;
    EXPECT_EQ(lire(racine / "cle USB" / "victime.json"), "intact");

    const auto supprime = appeler("supprimer_sauvegarde_auto", {{"dossier", dossier.string()}, {"nomFichier", NOM}});
    ASSERT_TRUE(supprime.ok) << supprime.erreur;
    EXPECT_FALSE(fs::exists(dossier / NOM));
    // Le dossier au nom de sauvegarde n'est ni listé ni supprimé.
    const auto dossierHomonyme = appeler("supprimer_sauvegarde_auto",
                                         {{"dossier", dossier.string()}, {"nomFichier", "ptm-sauvegarde-auto-20260101-000000.kaloma.json"}});
    // Deleting a name that is a directory reports success but leaves the directory in place.
    EXPECT_TRUE(dossierHomonyme.ok);
    EXPECT_TRUE(fs::is_directory(dossier / "ptm-sauvegarde-auto-20260101-000000.kaloma.json"));
    const auto vide = appeler("lister_sauvegardes_auto", {{"dossier", dossier.string()}});
    // An empty listing is the text "[]".
    EXPECT_EQ(vide.resultat, json("[]"));
}

TEST_F(SauvegardesAuto, DossierDisparuOuBase64InvalideDonnentUnTexteFrancais) {
    // Clé USB retirée : le dossier n'existe plus ; rien n'est recréé à sa place.
    const auto ecrit = appeler("ecrire_sauvegarde_auto", {{"dossier", dossier.string()}, {"nomFichier", NOM}, {"contenuBase64", "QUJD"}});
    EXPECT_FALSE(ecrit.ok);
    EXPECT_EQ(ecrit.erreur, "Dossier de sauvegarde introuvable : " + dossier.string());
    EXPECT_FALSE(fs::exists(dossier));
    const auto liste = appeler("lister_sauvegardes_auto", {{"dossier", dossier.string()}});
    EXPECT_EQ(liste.erreur, "Dossier de sauvegarde introuvable : " + dossier.string());
    const auto lu = appeler("lire_sauvegarde_auto", {{"dossier", dossier.string()}, {"nomFichier", NOM}});
    EXPECT_TRUE(lu.erreur.starts_with("Lecture fichier impossible : ")) << lu.erreur;

    fs::create_directories(dossier);
    const auto base64 = appeler("ecrire_sauvegarde_auto", {{"dossier", dossier.string()}, {"nomFichier", NOM}, {"contenuBase64", "QU*D"}});
    // An invalid base64 character is caught before writing, so the folder stays empty.
    EXPECT_EQ(base64.erreur, "Caractère base64 invalide");
    EXPECT_TRUE(fs::is_empty(dossier));
    const auto manquant = appeler("ecrire_sauvegarde_auto", {{"dossier", dossier.string()}, {"nomFichier", NOM}});
    EXPECT_EQ(manquant.erreur, "Argument manquant : contenuBase64");
}

TEST(EncoderBase64, BourrageEtAllerRetour) {
    // The encoder pads each final group to four characters with "=": one byte (8 bits) gives two
    // characters plus "==", and two bytes give three plus "=". Decoding must return the bytes,
    // including a NUL.
    const std::pair<std::string, std::string> cas[] = {{"", ""}, {"A", "QQ=="}, {"AB", "QUI="}, {"ABC", "QUJD"}, {std::string("\xff\xfe\0", 3), "//4A"}};
    for (const auto& [octets, texte] : cas) {
        EXPECT_EQ(kaloma::encoderBase64(octets), texte);
        EXPECT_EQ(kaloma::decoderBase64(texte).octets, octets);
    }
}

}  // namespace
