// Couche Windows de la plateforme, sous Wine : profil accentué, écriture atomique en UTF-16,
// chemins longs, source aléatoire, ouverture externe, instance unique.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "alea.h"
#include "chemins_utf8.h"
#include "commandes_fichiers.h"
#include "dossiers.h"
#include "fichier_entier.h"
#include "ouverture_externe.h"
#include "verrou_instance.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode so CR LF pairs and NUL bytes reach the comparison unchanged;
// a file that cannot be opened gives an empty string.
std::string lire(const fs::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Dossier temporaire au nom accentué, effacé à la fin du test.
class DossierAccentue : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device alea;
        // The random_device suffix keeps concurrent runs from sharing a folder, and the "é" makes
        // every path built on dossier_ go through the UTF-8 to wide conversion of cheminUtf8.
        dossier_ = kaloma::dossierTemporaire() / kaloma::cheminUtf8("kaloma-é-" + std::to_string(alea()));
        fs::create_directories(dossier_);
    }
    void TearDown() override {
        std::error_code ignoree;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(dossier_, ignoree);
    }
    fs::path dossier_;
};

// Variables de l'environnement du processus, remises à la fin du test.
class Variables : public DossierAccentue {
protected:
    void SetUp() override {
        DossierAccentue::SetUp();
        for (const wchar_t* nom : {L"USERPROFILE", L"LOCALAPPDATA"}) {
            wchar_t tampon[1024];
            const DWORD n = ::GetEnvironmentVariableW(nom, tampon, 1024);
            // An absent variable makes GetEnvironmentVariableW return 0, so an empty value is
            // saved for it.
            sauvegarde_.emplace_back(nom, std::wstring(tampon, n));
        }
    }
    void TearDown() override {
        // Variables are restored before the base class removes the folder, because during the test
        // USERPROFILE points into that folder.
        for (const auto& [nom, valeur] : sauvegarde_) ::_wputenv_s(nom.c_str(), valeur.c_str());
        DossierAccentue::TearDown();
    }
    std::vector<std::pair<std::wstring, std::wstring>> sauvegarde_;
};

TEST(DossiersWindows, ProfilDeWineAccentueEtDocuments) {
    // Le préfixe de la suite est créé pour « Élodie » : Wine fixe USERPROFILE à C:\users\Élodie.
    const auto profil = kaloma::dossierProfil();
    ASSERT_TRUE(profil.has_value());
    EXPECT_NE(kaloma::texteUtf8(*profil).find("Élodie"), std::string::npos) << kaloma::texteUtf8(*profil);
    EXPECT_EQ(kaloma::dossierDocuments(), *profil / L"Documents");
    const auto locales = kaloma::dossierDonneesLocales();
    ASSERT_TRUE(locales.has_value());
    EXPECT_NE(kaloma::texteUtf8(*locales).find("Élodie"), std::string::npos);
    EXPECT_EQ(kaloma::dossierDonneesApplication("com.kaloma.ptme"), *locales / L"com.kaloma.ptme");
    EXPECT_TRUE(kaloma::dossierTemporaire().is_absolute());
}

// Les documents vont dans le dossier « Documents » que montre l'Explorateur (dossier connu), pas dans
// USERPROFILE\Documents : une variable changée n'y change rien.
TEST_F(Variables, EnregistrementDansLeDossierDocumentsConnu) {
    const kaloma::DemandeEnregistrement demande{"KALOMA PTME", "rapport-mère.pdf", "JVBERi0xLjQgw7wNCgABIGZpbg==", false};
    PWSTR connu = nullptr;
    // The known folder is read before USERPROFILE is redirected, so the expected path cannot
    // follow the changed variable.
    ASSERT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &connu)));
    const fs::path documents(connu);
    ::CoTaskMemFree(connu);

    ::_wputenv_s(L"USERPROFILE", dossier_.c_str());
    auto r = kaloma::enregistrer_fichier_local(demande);
    ASSERT_TRUE(r.ok) << r.erreur;
    // The accented "è" of "rapport-mère.pdf" is expected to become "_" in the saved name, giving
    // "rapport-m_re.pdf".
    const fs::path attendu = documents / L"KALOMA PTME" / L"rapport-m_re.pdf";
    EXPECT_EQ(kaloma::cheminUtf8(r.chemin), attendu);
    // The length 19 is given explicitly because the expected bytes contain a NUL that would
    // otherwise end the string literal early.
    EXPECT_EQ(lire(attendu), std::string("%PDF-1.4 \xC3\xBC\r\n\x00\x01 fin", 19));
    // Nothing may be written under the redirected USERPROFILE.
    EXPECT_FALSE(fs::exists(dossier_ / L"Documents"));
    EXPECT_EQ(kaloma::cheminUtf8(kaloma::dossierBaseEnregistrement()), documents);
    // The file lands in the real Documents folder, outside dossier_, so TearDown would not remove
    // it.
    fs::remove(attendu);
}

TEST_F(DossierAccentue, EcritureEntiereRemplaceSansResteNiLimiteDe260) {
    const fs::path fichier = dossier_ / L"état.json";
    // Writing a long text and then a shorter one checks that the replacement leaves no tail of the
    // old content.
    ASSERT_EQ(kaloma::ecrireFichierEntier(fichier, "ancien contenu plus long"), "");
    ASSERT_EQ(kaloma::ecrireFichierEntier(fichier, "neuf"), "");
    EXPECT_EQ(lire(fichier), "neuf");

    // Chemin de plus de 260 caractères : le préfixe \\?\ le permet.
    fs::path profond = dossier_;
    // Five components of 60 letters, 'a' to 'e', add over 300 characters to the folder path.
    for (int i = 0; i < 5; ++i) profond /= std::wstring(60, static_cast<wchar_t>(L'a' + i));
    ::CreateDirectoryW((L"\\\\?\\" + dossier_.wstring()).c_str(), nullptr);
    std::wstring cumul = L"\\\\?\\" + dossier_.wstring();
    for (int i = 0; i < 5; ++i) {
        cumul += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + i));
        ASSERT_TRUE(::CreateDirectoryW(cumul.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    }
    const fs::path long_fichier = profond / (std::wstring(120, L'é') + L".pdf");
    // 120 "é" plus ".pdf" under the deep folders puts the path well beyond 260 wide characters.
    ASSERT_GT(long_fichier.wstring().size(), 400u);
    EXPECT_EQ(kaloma::ecrireFichierEntier(long_fichier, "long"), "");
    EXPECT_EQ(kaloma::ecrireFichierEntier(long_fichier, "plus long"), "");
    const std::wstring lu = L"\\\\?\\" + long_fichier.wstring();
    HANDLE h = ::CreateFileW(lu.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char tampon[32] = {};
    DWORD n = 0;
    ::ReadFile(h, tampon, sizeof tampon, &n, nullptr);
    ::CloseHandle(h);
    // "plus long" is 9 bytes, so one ReadFile into the 32-byte buffer gets all of it.
    EXPECT_EQ(std::string(tampon, n), "plus long");

    // Dossier absent : une erreur rendue, aucun fichier temporaire laissé nulle part.
    EXPECT_NE(kaloma::ecrireFichierEntier(dossier_ / L"absent" / L"x.json", "x"), "");
    // Only directories and the earlier "état.json" may remain; a temporary file with any other
    // extension left behind by the failed write would be reported here.
    for (const auto& e : fs::directory_iterator(dossier_)) {
        EXPECT_EQ(e.path().extension(), e.is_directory() ? fs::path() : fs::path(L".json")) << e.path();
    }
}

TEST(AleaWindows, OctetsDifferentsAChaqueTirage) {
    std::array<std::uint8_t, 32> a{}, b{};
    ASSERT_TRUE(kaloma::remplirAleatoire(a.data(), a.size()));
    ASSERT_TRUE(kaloma::remplirAleatoire(b.data(), b.size()));
    // Two equal 32-byte draws, or an all-zero one, would mean the source does not fill the buffer.
    EXPECT_NE(a, b);
    EXPECT_NE(a, (std::array<std::uint8_t, 32>{}));
}

TEST(OuvertureWindows, CiblesQueCmdInterpreteraitRefuseesAvantToutLancement) {
    // Un guillemet fermerait la chaîne de cmd ; un % isolé développerait une variable.
    for (const std::string cible : {"", "https://wa.me/1?text=\"&calc", "C:\\a%PATH%b.pdf", "C:\\50%.pdf",
                                    "https://wa.me/1?text=a\nb"}) {
        // SCOPED_TRACE labels any failure with the target being tested.
        SCOPED_TRACE(cible);
        // A non-empty return is the refusal message; each of these targets must be rejected.
        EXPECT_NE(kaloma::ouvrirAvecApplicationParDefaut(cible), "");
    }
}

TEST_F(DossierAccentue, InstanceUniqueSecondeDemarrageRameneLaPremiere) {
    std::mutex verrou;
    std::condition_variable signal;
    int ramenee = 0;
    {
        kaloma::VerrouInstance premiere(dossier_);
        // The first lock on dossier_ must succeed; erreur() explains a failure in the test output.
        ASSERT_EQ(premiere.acquerir(), kaloma::VerrouInstance::Etat::Acquise) << premiere.erreur();
        // The callback counts requests to come forward under the mutex and wakes the waiting test.
        premiere.ecouter([&] {
            std::lock_guard g(verrou);
            ++ramenee;
            signal.notify_all();
        });
        kaloma::VerrouInstance seconde(dossier_);
        // A second lock on the same folder must not be acquired and must signal the first holder
        // instead.
        EXPECT_EQ(seconde.acquerir(), kaloma::VerrouInstance::Etat::AutreRamenee) << seconde.erreur();
        {
            std::unique_lock g(verrou);
            // Waits up to 10 seconds until the callback has run exactly once.
            ASSERT_TRUE(signal.wait_for(g, std::chrono::seconds(10), [&] { return ramenee == 1; }));
        }
        // Un autre dossier de données est une autre instance.
        kaloma::VerrouInstance ailleurs(dossier_ / L"autre");
        // A lock on a subfolder is independent of the one held on dossier_.
        EXPECT_EQ(ailleurs.acquerir(), kaloma::VerrouInstance::Etat::Acquise);
    }
    // La première partie, le verrou est libre.
    kaloma::VerrouInstance suivante(dossier_);
    // Leaving the block destroys premiere, seconde and ailleurs, so the lock on dossier_ is free
    // again.
    EXPECT_EQ(suivante.acquerir(), kaloma::VerrouInstance::Etat::Acquise);
}

}  // namespace
