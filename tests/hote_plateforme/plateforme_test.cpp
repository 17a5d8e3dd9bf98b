/*
 * Tests the host's platform helpers. One runs a callable on an auxiliary thread with a chosen
 * stack size and returns its exception message as text. Others resolve per-user folders from
 * environment variables, accept or refuse navigation addresses against the application prefix, and
 * pick a download name that does not overwrite an existing file. The folder test uses a fixture
 * that saves, clears and later restores the five variables involved. That way the results depend
 * only on what the test itself sets, not on the machine running it.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

#include "dossiers.h"
#include "fil_auxiliaire.h"
#include "regles_navigation.h"

namespace fs = std::filesystem;

namespace {

TEST(FilAuxiliaire, PileDe8MioEtErreursRapportees) {
    std::size_t pile = 0;
    // The callable reads its own thread's attributes through pthread_getattr_np, so the size
    // checked is the auxiliary thread's real stack and not a value the helper reports about
    // itself.
    const std::string erreur = kaloma::executerSurFilAuxiliaire(kaloma::PILE_FIL_CONFIGURATION, [&] {
        pthread_attr_t attributs;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributs), 0);
        pthread_attr_getstacksize(&attributs, &pile);
        pthread_attr_destroy(&attributs);
    });
    // An empty string means the callable returned normally; a thrown std::runtime_error comes back
    // as its message instead, as the second call shows.
    EXPECT_EQ(erreur, "");
    // A lower bound only: 8 MiB in bytes is 8 × 1024 × 1024 = 8 388 608.
    EXPECT_GE(pile, 8u * 1024u * 1024u);

    EXPECT_EQ(kaloma::executerSurFilAuxiliaire(kaloma::PILE_FIL_CONFIGURATION,
                                               [] { throw std::runtime_error("table absente"); }),
              "table absente");
}

// Variables de dossiers maîtrisées le temps d'un test.
class Environnement : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* nom : {"USERPROFILE", "HOME", "LOCALAPPDATA", "XDG_DATA_HOME", "TMPDIR"}) {
            const char* v = getenv(nom);
            // nullopt records "was unset", which differs from "set to empty"; the test treats an
            // empty variable on its own terms, so both states must come back exactly.
            sauvegarde_[nom] = v ? std::optional<std::string>(v) : std::nullopt;
            unsetenv(nom);
        }
    }
    void TearDown() override {
        // Variables that existed are set back with overwrite; absent ones are unset again, which
        // also erases anything the test set.
        for (const auto& [nom, v] : sauvegarde_) v ? setenv(nom.c_str(), v->c_str(), 1) : unsetenv(nom.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> sauvegarde_;
};

using Dossiers = Environnement;

// Variables are added step by step to show precedence. With none set, profile, documents and local
// data have no value, temp falls back to /tmp, and application data goes under temp. HOME then
// supplies Documents and .local/share. USERPROFILE wins over HOME for documents, XDG_DATA_HOME
// wins over the HOME-based local data, and LOCALAPPDATA becomes the root of application data.
TEST_F(Dossiers, CorrespondanceLinuxDesDossiersWindows) {
    EXPECT_FALSE(kaloma::dossierProfil().has_value());
    EXPECT_FALSE(kaloma::dossierDocuments().has_value());
    EXPECT_FALSE(kaloma::dossierDonneesLocales().has_value());
    EXPECT_EQ(kaloma::dossierTemporaire(), fs::path("/tmp"));
    EXPECT_EQ(kaloma::dossierDonneesApplication("com.kaloma.ptme"), fs::path("/tmp/com.kaloma.ptme"));

    setenv("HOME", "/home/poste1", 1);
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(kaloma::dossierDocuments(), fs::path("/home/poste1/Documents"));
    EXPECT_EQ(kaloma::dossierDonneesLocales(), fs::path("/home/poste1/.local/share"));
    EXPECT_EQ(kaloma::dossierTemporaire(), fs::path("/var/tmp"));

    setenv("USERPROFILE", "/profils/poste1", 1);
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(kaloma::dossierDocuments(), fs::path("/profils/poste1/Documents"));
    EXPECT_EQ(kaloma::dossierDonneesLocales(), fs::path("/xdg"));

    setenv("LOCALAPPDATA", "/locales", 1);
    EXPECT_EQ(kaloma::dossierDonneesApplication("com.kaloma.ptme"), fs::path("/locales/com.kaloma.ptme"));

    // Une variable vide compte comme absente : jamais de chemin relatif au dossier courant.
    setenv("USERPROFILE", "", 1);
    setenv("LOCALAPPDATA", "", 1);
    // With USERPROFILE emptied, documents fall back to the HOME-based path set earlier.
    EXPECT_EQ(kaloma::dossierDocuments(), fs::path("/home/poste1/Documents"));
    EXPECT_EQ(kaloma::dossierDonneesLocales(), fs::path("/xdg"));
}

// Allowed: the exact prefix with any path, query or fragment, blob URLs whose origin is that
// prefix, and about:blank and about:srcdoc. Refused: other schemes and hosts, a host that merely
// starts with "localhost", loopback HTTP, data, file, javascript, a blob from another origin and
// the empty string.
TEST(Navigation, SeulesLesAdressesDeLApplicationSontSuivies) {
    const std::string prefixe = "kaloma://localhost/";
    for (const char* permise : {"kaloma://localhost/", "kaloma://localhost/index.html?x=1#y",
                                "blob:kaloma://localhost/0b7c5c0e-6f4e-4a36-9c0f-4b1f4b3e0c1d", "about:blank",
                                "about:srcdoc"}) {
        EXPECT_TRUE(kaloma::adresseAutorisee(permise, prefixe)) << permise;
    }
    for (const char* refusee : {"https://example.com/", "http://127.0.0.1:47820/", "kaloma://autre/index.html",
                                "kaloma://localhost.evil/", "data:text/html,<p>x</p>", "file:///etc/passwd",
                                "blob:https://example.com/1", "javascript:alert(1)", ""}) {
        EXPECT_FALSE(kaloma::adresseAutorisee(refusee, prefixe)) << refusee;
    }
}

TEST(Navigation, UnTelechargementNEcrasePasUnFichierExistant) {
    char modele[] = "/tmp/kaloma-telechargement-XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    const fs::path dossier = modele;
    EXPECT_EQ(kaloma::cheminLibre(dossier, "export.csv"), dossier / "export.csv");
    std::ofstream(dossier / "export.csv") << "a";
    std::ofstream(dossier / "export (2).csv") << "b";
    // With "export.csv" and "export (2).csv" both taken, the numbered suffix counts up past taken
    // names to 3.
    EXPECT_EQ(kaloma::cheminLibre(dossier, "export.csv"), dossier / "export (3).csv");
    fs::remove_all(dossier);
}

}  // namespace
