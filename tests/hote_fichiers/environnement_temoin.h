#pragma once
// Environnement de test : dossier temporaire, variables de dossiers maîtrisées, et un faux xdg-open
// placé en tête du PATH qui consigne ses arguments (un fichier par appel, arguments séparés par NUL).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class EnvironnementTemoin : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void definir(const char* nom, const std::filesystem::path& valeur);
    void retirer(const char* nom);

    // Appels reçus par le faux xdg-open ; attend d'en voir au moins `minimum` (ou la fin du délai).
    std::vector<std::vector<std::string>> appelsOuvreur(std::size_t minimum,
                                                        std::chrono::milliseconds delai = std::chrono::seconds(5));

    std::filesystem::path racine;
    std::filesystem::path dossier_appels;
    std::filesystem::path dossier_ouvreur;

private:
    std::map<std::string, std::optional<std::string>> sauvegarde_;
};
