#pragma once
// Commandes des sauvegardes automatiques, dans un dossier choisi par l'utilisateur (Documents, clé USB…).
// Le dossier vient de la page : seuls les fichiers dont le nom suit le modèle des sauvegardes automatiques
// peuvent y être écrits, lus ou supprimés ; les autres fichiers du dossier ne sont jamais touchés.

#include <string>
#include <vector>

#include "registre_commandes.h"

namespace kaloma {

inline constexpr const char* SOUS_DOSSIER_SAUVEGARDES = "Sauvegardes";

// "ptm-sauvegarde-auto-AAAAMMJJ-HHMMSS.kaloma.json" : rien d'autre (ni séparateur, ni "..").
bool estNomSauvegardeAuto(const std::string& nom);

struct TexteOuErreur {
    bool ok = false;
    std::string texte;
    std::string erreur;
};

// Documents + dossier de l'application + "Sauvegardes" (rien n'est créé).
std::string dossierSauvegardesParDefaut(const std::string& dossierApp);
// Crée le dossier au besoin et y écrit puis retire un fichier d'essai ; rend le chemin absolu.
TexteOuErreur verifierDossierSauvegardes(const std::string& dossier);
// Écriture atomique (temporaire puis renommage) ; rend le chemin du fichier.
TexteOuErreur ecrireSauvegardeAuto(const std::string& dossier, const std::string& nom, const std::string& contenuBase64);
// Contenu du fichier en Base64, pour la relecture après écriture.
TexteOuErreur lireSauvegardeAuto(const std::string& dossier, const std::string& nom);
// Tableau JSON des noms de sauvegardes automatiques du dossier, triés.
TexteOuErreur listerSauvegardesAuto(const std::string& dossier);
TexteOuErreur supprimerSauvegardeAuto(const std::string& dossier, const std::string& nom);

void enregistrerCommandesSauvegardes(RegistreCommandes& registre);

}  // namespace kaloma
