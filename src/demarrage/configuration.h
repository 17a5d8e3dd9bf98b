#pragma once
// Configuration de l'application, fixée à la construction.

#include <optional>
#include <string>
#include <vector>

#include "version_kaloma.h"

namespace kaloma {

struct ConfigurationApplication {
    std::string nom_produit = "KALOMA PTME";
    std::string version = VERSION_KALOMA;
    std::string identifiant = "com.kaloma.ptme";
    std::string etiquette_fenetre = "main";
    std::string page_depart = "index.html";
    std::string titre = "KALOMA PTME";
    int largeur = 1200;
    int hauteur = 800;
    int largeur_min = 360;
    int hauteur_min = 560;
    std::vector<std::string> icones = {"icons/128x128.png", "icons/128x128@2x.png"};
    // Origine fixe pour toujours : la base du navigateur en dépend.
    std::string schema = "kaloma";
    std::string hote = "localhost";
    std::string politique_securite;  // en-tête Content-Security-Policy de la page servie à la fenêtre
};

struct ConfigurationOuErreur {
    std::optional<ConfigurationApplication> configuration;
    std::string erreur;
};

// Politique de sécurité que l'hôte ajoute à la page qu'il sert à sa propre fenêtre.
std::string politiqueSecuriteFenetre(const std::string& schema, const std::string& hote);

// Construit la configuration et vérifie la table embarquée (la page de départ doit s'y trouver).
ConfigurationOuErreur construireConfiguration();

}  // namespace kaloma
