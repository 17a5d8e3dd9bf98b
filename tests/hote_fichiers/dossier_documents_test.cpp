// Dossier choisi pour les documents : écrit tel quel, jamais relatif ; le dossier annoncé suit le choix.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commandes_fichiers.h"
#include "environnement_temoin.h"

namespace fs = std::filesystem;

using DossierDocuments = EnvironnementTemoin;

// With USERPROFILE under the test root, the registry's "dossier_documents" command answers with a
// JSON text, so the lambda parses it into an object that can be compared as a whole.
TEST_F(DossierDocuments, DossierChoisiOuDocumentsDuProfil) {
    definir("USERPROFILE", racine / "poste");
    kaloma::RegistreCommandes registre;
    kaloma::enregistrerCommandesFichiers(registre);
    const auto annonce = [&](const nlohmann::json& args) {
        const auto r = registre.appeler("dossier_documents", args);
        EXPECT_TRUE(r.ok) << r.erreur;
        // On failure the lambda returns a null json, so the comparisons that follow fail instead
        // of trying to parse an error string.
        return r.ok ? nlohmann::json::parse(r.resultat.get<std::string>()) : nlohmann::json();
    };
    // Without dossierBase, the folder is USERPROFILE/Documents/<dossierApp>, and the two OneDrive
    // fields report false and an empty root.
    EXPECT_EQ(annonce({{"dossierApp", "KALOMA PTME"}}),
              nlohmann::json({{"dossier", (racine / "poste/Documents/KALOMA PTME").string()}, {"onedrive", false}, {"racine_onedrive", ""}}));
    // The chosen path contains a space and an accented letter, and it must come back unchanged as
    // "dossier".
    const std::string choisi = (racine / "clé USB/Patients").string();
    EXPECT_EQ(annonce({{"dossierApp", "KALOMA PTME"}, {"dossierBase", choisi}})["dossier"], choisi);

    const auto r = registre.appeler("enregistrer_fichier_local", {{"dossierApp", "KALOMA PTME"}, {"nomFichier", "fiche.pdf"},
                                                                  {"contenuBase64", "JVBERi0="}, {"ouvrirApres", false},
                                                                  {"dossierBase", choisi}});
    ASSERT_TRUE(r.ok) << r.erreur;
    // With the same dossierBase, the file lands directly in the chosen folder; no dossierApp
    // subfolder is appended.
    EXPECT_EQ(r.resultat.get<std::string>(), choisi + "/fiche.pdf");
    std::ifstream f(choisi + "/fiche.pdf", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "%PDF-");

    // A bare name, a relative path with "..", and an absolute path holding a newline are each
    // refused with the same message.
    for (const char* refuse : {"Patients", "../Patients", "/tmp/a\nb"}) {
        const auto refus = registre.appeler("enregistrer_fichier_local", {{"dossierApp", "KALOMA PTME"}, {"nomFichier", "x.pdf"},
                                                                          {"contenuBase64", "eA=="}, {"ouvrirApres", false},
                                                                          {"dossierBase", refuse}});
        EXPECT_FALSE(refus.ok) << refuse;
        EXPECT_NE(refus.erreur.find("Dossier des documents invalide"), std::string::npos) << refus.erreur;
    }
    // The refused saves did not fall back to the default Documents folder either.
    EXPECT_FALSE(fs::exists(racine / "poste/Documents/KALOMA PTME/x.pdf"));
}
