#pragma once
// Coquille de fenêtre : l'unique fenêtre "main" de l'application, avec sa vue web.
// En-tête portable : aucune dépendance à GTK ou WebKit ici.

#include <filesystem>
#include <functional>
#include <string>

#include "configuration.h"
#include "registre_commandes.h"

namespace kaloma {

// Second lancement : ce que dit l'instance qui s'arrête (fenêtre du système ou fenêtre navigateur).
inline constexpr const char* MESSAGE_FENETRE_RAMENEE = "KALOMA PTME est déjà ouvert : sa fenêtre a été ramenée au premier plan.";
inline constexpr const char* MESSAGE_FENETRE_DEJA_OUVERTE =
    "KALOMA PTME est déjà ouvert sur ce poste. Utilisez la fenêtre déjà ouverte : "
    "une seule fenêtre à la fois travaille sur les mêmes données.";

struct OptionsFenetre {
    bool automatisation = false;         // accepte les sessions de WebKitWebDriver
    std::filesystem::path dossier_telechargements;  // où vont les téléchargements de la page
    std::function<void()> a_la_fermeture;  // appelé sur le fil principal quand la fenêtre se ferme
};

struct IssueFenetre {
    enum class Etat { Terminee, DejaOuverte, Echec };
    Etat etat = Etat::Terminee;
    std::string message;  // texte à montrer (instance déjà ouverte) ou erreur de la coquille
};

// Ouvre la fenêtre et rend la main quand l'application se termine.
IssueFenetre executerFenetre(const ConfigurationApplication& configuration, const RegistreCommandes& registre,
                             const OptionsFenetre& options);

}  // namespace kaloma
