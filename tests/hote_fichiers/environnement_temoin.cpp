/*
 * Implements the test fixture. SetUp saves the current values of the folder variables, PATH and
 * the call-log variable. It then creates a private temporary root holding an "appels" folder and a
 * "bin" folder with a fake xdg-open, puts that bin first on PATH, and clears the folder variables
 * so each test sets only what it needs. TearDown restores every saved variable and deletes the
 * root. appelsOuvreur polls the call folder for the records the fake opener writes.
 */
#include "environnement_temoin.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
// Only these variables are saved in SetUp and restored in TearDown; a test changing any other
// variable would leak it.
const char* const VARIABLES[] = {"USERPROFILE", "HOME", "LOCALAPPDATA", "XDG_DATA_HOME", "TMPDIR", "PATH",
                                 "KALOMA_APPELS_OUVREUR"};
}

void EnvironnementTemoin::SetUp() {
    for (const char* nom : VARIABLES) {
        const char* v = std::getenv(nom);
        sauvegarde_[nom] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    std::string modele = (fs::temp_directory_path() / "kaloma-fichiers-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder; a failure aborts SetUp.
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    racine = modele;
    dossier_appels = racine / "appels";
    dossier_ouvreur = racine / "bin";
    fs::create_directories(dossier_appels);
    fs::create_directories(dossier_ouvreur);
    {
        std::ofstream script(dossier_ouvreur / "xdg-open");
        // The script writes its arguments, each ended by NUL, to a temporary file, then renames it
        // with ".args". A reader that filters on that extension therefore sees only complete
        // records.
        script << "#!/bin/sh\n"
                  "f=$(mktemp \"$KALOMA_APPELS_OUVREUR/appel.XXXXXX\")\n"
                  "printf '%s\\0' \"$@\" > \"$f\"\n"
                  "mv \"$f\" \"$f.args\"\n";
    }
    fs::permissions(dossier_ouvreur / "xdg-open", fs::perms::owner_all);
    definir("KALOMA_APPELS_OUVREUR", dossier_appels);
    // If PATH was unset, "/usr/bin:/bin" keeps sh, mktemp, printf and mv reachable for the fake
    // opener.
    definir("PATH", dossier_ouvreur.string() + ":" + sauvegarde_["PATH"].value_or("/usr/bin:/bin"));
    for (const char* nom : {"USERPROFILE", "HOME", "LOCALAPPDATA", "XDG_DATA_HOME", "TMPDIR"}) retirer(nom);
}

void EnvironnementTemoin::TearDown() {
    for (const auto& [nom, valeur] : sauvegarde_) {
        // A variable that was unset before the test is unset again rather than left empty.
        if (valeur) setenv(nom.c_str(), valeur->c_str(), 1);
        else unsetenv(nom.c_str());
    }
    std::error_code e;
    // The error_code overload keeps a cleanup failure from throwing out of TearDown.
    fs::remove_all(racine, e);
}

void EnvironnementTemoin::definir(const char* nom, const fs::path& valeur) { setenv(nom, valeur.c_str(), 1); }

void EnvironnementTemoin::retirer(const char* nom) { unsetenv(nom); }

std::vector<std::vector<std::string>> EnvironnementTemoin::appelsOuvreur(std::size_t minimum,
                                                                          std::chrono::milliseconds delai) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    std::vector<std::vector<std::string>> appels;
    while (true) {
        appels.clear();
        for (const auto& f : fs::directory_iterator(dossier_appels)) {
            if (f.path().extension() != ".args") continue;
            std::ifstream flux(f.path(), std::ios::binary);
            std::stringstream contenu;
            contenu << flux.rdbuf();
            std::vector<std::string> arguments;
            std::string argument;
            while (std::getline(contenu, argument, '\0')) arguments.push_back(argument);
            appels.push_back(arguments);
        }
        // Every round re-reads all records, so the result may hold more than `minimum`; a timeout
        // returns whatever was found, possibly nothing.
        if (appels.size() >= minimum || std::chrono::steady_clock::now() >= fin) return appels;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
