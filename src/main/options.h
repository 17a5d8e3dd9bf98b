#pragma once
#include <string>
#include <vector>

namespace kaloma {

struct Options {
    bool sans_fenetre = false;  // --headless : console de commandes, sans affichage
    bool automatisation = false;  // --automation : la fenêtre accepte WebKitWebDriver
    std::string navigateur;       // --navigateur <exécutable> : fenêtre navigateur en mode application
    std::string erreur;           // option inconnue
};

Options lireOptions(const std::vector<std::string>& arguments);

}  // namespace kaloma
