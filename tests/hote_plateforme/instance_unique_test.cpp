#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "instance_unique.h"

namespace fs = std::filesystem;
using kaloma::InstanceUnique;

namespace {

struct DossierTemporaire {
    fs::path chemin;
    DossierTemporaire() {
        char modele[] = "/tmp/kaloma-instance-XXXXXX";
        chemin = mkdtemp(modele);
    }
    ~DossierTemporaire() { fs::remove_all(chemin); }
};

// La seconde demande tourne sur un autre fil pendant que celui-ci fait tourner la boucle qui répond.
InstanceUnique::Etat seconde(const fs::path& dossier) {
    std::atomic<int> etat{-1};
    std::thread fil([&] {
        InstanceUnique deuxieme(dossier);
        etat = static_cast<int>(deuxieme.acquerir());
    });
    while (etat.load() < 0) g_main_context_iteration(nullptr, FALSE);
    fil.join();
    return static_cast<InstanceUnique::Etat>(etat.load());
}

TEST(InstanceUnique, UneSeuleInstanceParDossierEtLaPremiereEstRamenee) {
    DossierTemporaire dossier;
    const fs::path donnees = dossier.chemin / "com.kaloma.ptme";
    {
        InstanceUnique premiere(donnees);
        ASSERT_EQ(premiere.acquerir(), InstanceUnique::Etat::Acquise);
        EXPECT_TRUE(fs::is_directory(donnees));

        // Sans écoute, la seconde instance ne peut que le dire.
        EXPECT_EQ(seconde(donnees), InstanceUnique::Etat::AutreOuverte);

        int ramenee = 0;
        premiere.ecouter([&] { ++ramenee; });
        EXPECT_EQ(seconde(donnees), InstanceUnique::Etat::AutreRamenee);
        EXPECT_EQ(ramenee, 1);
    }
    // La première fermée, le verrou est libre et la prise effacée.
    EXPECT_FALSE(fs::exists(donnees / "instance.sock"));
    InstanceUnique suivante(donnees);
    EXPECT_EQ(suivante.acquerir(), InstanceUnique::Etat::Acquise);
}

TEST(InstanceUnique, DossierImpossibleEstUneErreur) {
    DossierTemporaire dossier;
    const fs::path fichier = dossier.chemin / "fichier";
    fclose(fopen(fichier.c_str(), "w"));
    InstanceUnique instance(fichier / "com.kaloma.ptme");
    EXPECT_EQ(instance.acquerir(), InstanceUnique::Etat::Erreur);
    EXPECT_NE(instance.erreur().find("impossible"), std::string::npos) << instance.erreur();
}

}  // namespace
