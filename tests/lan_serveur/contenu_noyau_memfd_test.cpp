// Copie d'un fichier servi dans la mémoire du noyau (Linux seulement : sous Windows, aucune copie n'est faite).
#include "contenu_noyau.h"
#include "serveur_de_test.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kaloma;
using namespace kaloma::tests;

TEST(Routage, CopieDuNoyauScelleeEnLecture) {
    const auto octets = std::make_shared<const std::string>(grosScript());
    const auto contenu = ContenuNoyau::creer(octets);
    ASSERT_NE(contenu, nullptr);
    std::string relu(octets->size(), '\0');
    ASSERT_EQ(::pread(contenu->fd(), relu.data(), relu.size(), 0), static_cast<ssize_t>(relu.size()));
    EXPECT_EQ(relu, *octets);
    // Personne ne peut plus changer ce qui part sur le réseau.
    EXPECT_EQ(::pwrite(contenu->fd(), "x", 1, 0), -1);
    EXPECT_NE(::ftruncate(contenu->fd(), 1), 0);
}
