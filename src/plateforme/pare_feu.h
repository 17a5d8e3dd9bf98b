#pragma once
// Pare-feu du système pour le partage sur le réseau local : lecture de l'état pour notre programme et
// autorisation élevée (Windows seulement ; ailleurs, « sans objet »).

#include <cstdint>
#include <string>
#include <vector>

namespace kaloma {

inline constexpr const char* NOM_REGLE_PARE_FEU = "KALOMA PTME (partage Wi-Fi)";

struct EtatPareFeu {
    // "oui", "non", "inconnu" (état illisible : ancien système, stratégie, Wine) ou "sans_objet" (hors Windows).
    std::string autorise = "sans_objet";
    // Catégorie du réseau connecté : "prive", "public", "domaine", "inconnu" ou "sans_objet".
    std::string profil = "sans_objet";
    // Une règle entrante de blocage vise notre programme sur ce profil.
    bool regle_bloquante = false;
};

// Jamais d'exception : ce qui ne se lit pas vaut "inconnu".
EtatPareFeu lireEtatPareFeu(std::uint16_t port);

// Supprime nos règles entrantes puis ajoute la règle d'autorisation, par netsh lancé avec élévation (une seule
// demande d'accord). Rend un texte d'erreur en français, vide en cas de succès.
std::string autoriserDansPareFeu(std::uint16_t port, bool reseaux_publics);

// --- Construction des commandes (portable, testée partout) ---

// Arguments de netsh, dans l'ordre : règle nommée à notre nom, toutes les règles entrantes de notre programme
// (y compris les blocages posés en silence par Windows), puis la règle d'autorisation.
std::vector<std::string> commandesNetsh(const std::string& programme, std::uint16_t port, bool reseaux_publics);

// Chemin de programme refusé dans une ligne de commande (guillemet, %, caractère de contrôle, chemin vide) ;
// vide s'il convient.
std::string refusCheminProgramme(const std::string& programme);

// Paramètres de cmd.exe qui enchaînent les commandes netsh en un seul processus élevé :
// /d /s /c ""<netsh>" <commande 1> & "<netsh>" <commande 2> & …"
std::string parametresCmdNetsh(const std::string& netsh, const std::vector<std::string>& commandes);

}  // namespace kaloma
