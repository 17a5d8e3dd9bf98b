// Point d'entrée : démarrage dans l'ordre (objets partagés, configuration, commandes, fenêtre ou console).

#include <atomic>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "commandes_fichiers.h"
#include "configuration.h"
#include "console.h"
#include "fil_auxiliaire.h"
#include "options.h"
#include "registre_commandes.h"

namespace {

constexpr const char* ERREUR_DEMARRAGE = "Erreur au démarrage de l'application KALOMA";

int lancer(const kaloma::Options& options) {
    // 1. Objets partagés.
    std::atomic<bool> serveur_actif{false};

    // 2. Configuration sur un fil auxiliaire à grande pile ; un échec arrête le processus.
    kaloma::ConfigurationOuErreur construite;
    std::string erreur = kaloma::executerSurFilAuxiliaire(kaloma::PILE_FIL_CONFIGURATION,
                                                          [&] { construite = kaloma::construireConfiguration(); });
    if (erreur.empty() && !construite.configuration) erreur = construite.erreur;
    if (!erreur.empty()) {
        std::cerr << "Configuration de l'application KALOMA impossible : " << erreur << '\n';
        return 1;
    }

    // 3. Commandes.
    kaloma::RegistreCommandes registre;
    kaloma::enregistrerCommandesFichiers(registre);
    (void)serveur_actif;

    // 4. Console sans fenêtre, ou fenêtre.
    if (options.sans_fenetre) {
        std::ios::sync_with_stdio(false);
        kaloma::executerConsole(registre, std::cin, std::cout, [&] {
            // Le serveur du réseau local s'arrête avant la sortie.
            if (registre.contient("arreter_serveur_wifi")) registre.appeler("arreter_serveur_wifi", nullptr);
        });
        return 0;
    }
    std::cerr << ERREUR_DEMARRAGE << " : la fenêtre n'est pas encore disponible dans cette construction\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const kaloma::Options options = kaloma::lireOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.erreur.empty()) {
        std::cerr << options.erreur << "\nUsage : kaloma-ptme [--headless] [--automation]\n";
        return 2;
    }
    // Rien ne doit sortir de main par une exception.
    try {
        return lancer(options);
    } catch (const std::exception& e) {
        std::cerr << ERREUR_DEMARRAGE << " : " << e.what() << '\n';
    } catch (...) {
        std::cerr << ERREUR_DEMARRAGE << " : exception inconnue\n";
    }
    return 1;
}
