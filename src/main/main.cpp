// Point d'entrée : démarrage dans l'ordre (objets partagés, configuration, commandes, fenêtre ou console).

#include <atomic>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "chemins_utf8.h"
#include "commandes_fichiers.h"
#include "commandes_pare_feu.h"
#include "commandes_sauvegardes.h"
#include "configuration.h"
#include "console.h"
#include "console_systeme.h"
#include "etat_wifi.h"
#include "fenetre.h"
#include "fenetre_navigateur.h"
#include "fichiers_embarques.h"
#include "fil_auxiliaire.h"
#include "nettoyer_nom.h"
#include "options.h"
#include "registre_commandes.h"
#include "systeme.h"
#include "systeme_navigateur.h"

namespace {

constexpr const char* ERREUR_DEMARRAGE = "Erreur au démarrage de l'application KALOMA";

// Sous Windows l'exe n'a pas de console : un échec de la fenêtre passe aussi par une boîte de message.
// La console sans fenêtre (automatisation) n'ouvre jamais de boîte, qui la bloquerait.
void signalerEchec(const kaloma::Options& options, const std::string& message) {
    if (options.sans_fenetre) std::cerr << message << '\n';
    else kaloma::montrerErreur(message);
}

int lancer(const kaloma::Options& options) {
    // Limite souple des fichiers ouverts montée à la limite dure : le serveur local en garde une part
    // en réserve pour les fichiers du bureau.
    kaloma::releverLimiteDescripteurs();

    // 1. Objets partagés : drapeau de marche du serveur local et état de la collaboration sous son verrou.
    kaloma::ObjetsPartages objets;

    // 2. Configuration sur un fil auxiliaire à grande pile ; un échec arrête le processus.
    kaloma::ConfigurationOuErreur construite;
    std::string erreur = kaloma::executerSurFilAuxiliaire(kaloma::PILE_FIL_CONFIGURATION,
                                                          [&] { construite = kaloma::construireConfiguration(); });
    if (erreur.empty() && !construite.configuration) erreur = construite.erreur;
    if (!erreur.empty()) {
        signalerEchec(options, "Configuration de l'application KALOMA impossible : " + erreur);
        return 1;
    }

    // 3. Commandes.
    kaloma::RegistreCommandes registre;
    kaloma::enregistrerCommandesFichiers(registre);
    kaloma::enregistrerCommandesSauvegardes(registre);
    kaloma::enregistrerCommandesCollaboration(registre, objets, kaloma::chercherFichierEmbarque);
    kaloma::enregistrerCommandesPareFeu(registre);

    // Le serveur du réseau local s'arrête avant la sortie.
    const auto arreterServeur = [&registre] {
        if (registre.contient("arreter_serveur_wifi")) registre.appeler("arreter_serveur_wifi", nullptr);
    };

    // 4. Console sans fenêtre (aucun affichage requis), ou fenêtre.
    if (options.sans_fenetre) {
        kaloma::preparerFluxConsole();
        std::ios::sync_with_stdio(false);
        kaloma::executerConsole(registre, std::cin, std::cout, arreterServeur);
        return 0;
    }
    const auto& configuration = *construite.configuration;
    kaloma::OptionsFenetre options_fenetre;
    options_fenetre.automatisation = options.automatisation;
    options_fenetre.dossier_telechargements =
        kaloma::cheminUtf8(kaloma::dossierBaseEnregistrement()) /
        kaloma::cheminUtf8(kaloma::nettoyerNomDossier(configuration.nom_produit, kaloma::DOSSIER_PAR_DEFAUT));
    options_fenetre.a_la_fermeture = arreterServeur;
    // Fenêtre navigateur : demandée, ou celle du système quand il n'a pas de fenêtre native (Windows).
    std::string navigateur = options.navigateur;
    if (navigateur.empty()) {
        const kaloma::NavigateurParDefaut defaut = kaloma::navigateurParDefaut();
        if (!defaut.erreur.empty()) {
            kaloma::montrerErreur(defaut.erreur);
            return 1;
        }
        if (defaut.mode_navigateur) navigateur = defaut.chemin;
    }
    const kaloma::IssueFenetre issue =
        navigateur.empty() ? kaloma::executerFenetre(configuration, registre, options_fenetre)
                           : kaloma::executerFenetreNavigateur(configuration, registre, navigateur, options_fenetre);
    switch (issue.etat) {
        case kaloma::IssueFenetre::Etat::Terminee: return 0;
        case kaloma::IssueFenetre::Etat::DejaOuverte: std::cout << issue.message << '\n'; return 0;
        case kaloma::IssueFenetre::Etat::Echec: break;
    }
    signalerEchec(options, std::string(ERREUR_DEMARRAGE) + " : " + issue.message);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const kaloma::Options options = kaloma::lireOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.erreur.empty()) {
        std::cerr << options.erreur << "\nUsage : kaloma-ptme [--headless] [--automation] [--navigateur <navigateur>]\n";
        return 2;
    }
    // Rien ne doit sortir de main par une exception.
    try {
        return lancer(options);
    } catch (const std::exception& e) {
        signalerEchec(options, std::string(ERREUR_DEMARRAGE) + " : " + e.what());
    } catch (...) {
        signalerEchec(options, std::string(ERREUR_DEMARRAGE) + " : exception inconnue");
    }
    return 1;
}
