#pragma once
// Fenêtre navigateur : le client servi sur 127.0.0.1 par l'hôte, affiché par un navigateur en mode
// application avec un profil à nous ; la page joint l'hôte par le pont des commandes.
// L'hôte s'arrête quand sa page est partie (ou jamais venue), pas à la fin du processus qu'il a lancé.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "configuration.h"
#include "fenetre.h"
#include "registre_commandes.h"

namespace kaloma {

// Port de la page choisi une fois par compte, puis gardé pour toujours : la base du navigateur est liée à
// l'origine http://127.0.0.1:<port>. Le premier libre de la plage, noté dans le fichier du compte.
inline constexpr std::uint16_t PORT_FENETRE_NAVIGATEUR = 47800;
inline constexpr std::uint16_t PORT_FENETRE_DERNIER = 47899;
inline constexpr const char* FICHIER_PORT_FENETRE = "port-fenetre";
// Port noté encore tenu (réouverture rapide, connexions qui se ferment) : nouvelles tentatives pendant ce délai.
inline constexpr std::chrono::seconds ATTENTE_PORT_OCCUPE{20};
// Pour les tests seulement (lancements en parallèle) : un autre port, donc une autre base.
inline constexpr const char* VARIABLE_PORT_FENETRE = "KALOMA_PORT_FENETRE";
// Sans nouvelle de la page après sa fermeture, l'hôte s'arrête (un rechargement revient bien avant).
inline constexpr std::chrono::seconds GRACE_PAGE_FERMEE{4};

// Port de la page : la variable de test si elle est un port valide, sinon le port fixe.
std::uint16_t portFenetreNavigateur(const char* valeur_variable);
// Port noté dans le fichier du compte, s'il est lisible et dans la plage.
std::optional<std::uint16_t> lirePortFenetre(const std::filesystem::path& fichier);

// Dossier du compte pour la fenêtre : données locales/KALOMA/<identifiant> (profil, port).
std::filesystem::path dossierCompteFenetre(const std::filesystem::path& donnees_locales, const std::string& identifiant);
// Profil du navigateur : données locales/KALOMA/<identifiant>/profil-fenetre.
std::filesystem::path dossierProfilFenetre(const std::filesystem::path& donnees_locales, const std::string& identifiant);

// Arguments donnés au navigateur (l'exécutable non compris) ; l'adresse porte le ticket à usage unique.
std::vector<std::string> argumentsNavigateur(std::uint16_t port, const std::string& ticket,
                                             const std::filesystem::path& profil, const ConfigurationApplication& configuration);

IssueFenetre executerFenetreNavigateur(const ConfigurationApplication& configuration, const RegistreCommandes& registre,
                                       const std::string& navigateur, const OptionsFenetre& options);

}  // namespace kaloma
