#pragma once
// Commandes de fichier et de lien : enregistrer_fichier_local, ouvrir_url_externe.

#include <string>

#include "registre_commandes.h"

namespace kaloma {

inline constexpr const char* PREFIXE_LIEN_AUTORISE = "https://wa.me/";
inline constexpr const char* DOSSIER_PAR_DEFAUT = "KALOMA";
inline constexpr const char* FICHIER_PAR_DEFAUT = "document-kaloma.pdf";
inline constexpr const char* REFUS_LIEN = "Lien refusé : seule l'ouverture volontaire de WhatsApp est autorisée.";

struct DemandeEnregistrement {
    std::string dossierApp;
    std::string nomFichier;
    std::string contenuBase64;
    bool ouvrirApres = false;
    // Dossier choisi pour les documents (chemin absolu) ; vide : Documents + dossierApp.
    std::string dossierBase;
};

struct CheminOuErreur {
    bool ok = false;
    std::string chemin;  // chemin complet du fichier écrit (UTF-8 valide)
    std::string erreur;
};

// Dossier de base des fichiers enregistrés : Documents du profil, sinon données locales, sinon temporaire.
std::string dossierBaseEnregistrement();

CheminOuErreur enregistrer_fichier_local(const DemandeEnregistrement& demande);

// Dossier où iront les documents : {"dossier", "onedrive" (sous OneDrive, copié dans le nuage), "racine_onedrive"}.
CheminOuErreur dossierDocumentsJson(const std::string& dossierApp, const std::string& dossierBase);

// Texte d'erreur, vide si le lien a été confié au système.
std::string ouvrir_url_externe(const std::string& url);

void enregistrerCommandesFichiers(RegistreCommandes& registre);

}  // namespace kaloma
