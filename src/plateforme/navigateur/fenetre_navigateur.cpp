#include "fenetre_navigateur.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>

#include "dossiers.h"
#include "fichier_entier.h"
#include "jetons.h"
#include "page_navigateur.h"
#include "serveur.h"
#include "systeme_navigateur.h"

namespace kaloma {

std::uint16_t portFenetreNavigateur(const char* valeur_variable) {
    if (valeur_variable == nullptr) return PORT_FENETRE_NAVIGATEUR;
    const std::string_view texte(valeur_variable);
    unsigned valeur = 0;
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    if (erreur != std::errc() || fin != texte.data() + texte.size() || valeur == 0 || valeur > 65535) {
        return PORT_FENETRE_NAVIGATEUR;
    }
    return static_cast<std::uint16_t>(valeur);
}

std::filesystem::path dossierProfilFenetre(const std::filesystem::path& donnees_locales, const std::string& identifiant) {
    return donnees_locales / "KALOMA" / identifiant / "profil-fenetre";
}

std::vector<std::string> argumentsNavigateur(std::uint16_t port, const std::string& ticket,
                                             const std::filesystem::path& profil, const ConfigurationApplication& configuration) {
    return {
        "--app=http://127.0.0.1:" + std::to_string(port) + "/#ticket=" + ticket,
        "--user-data-dir=" + profil.string(),
        "--no-first-run",
        "--no-default-browser-check",
        "--window-size=" + std::to_string(configuration.largeur) + "," + std::to_string(configuration.hauteur),
    };
}

IssueFenetre executerFenetreNavigateur(const ConfigurationApplication& configuration, const RegistreCommandes& registre,
                                       const std::string& navigateur, const OptionsFenetre& options) {
    // Déclaré avant l'instance : le canal d'instance, qui peut ramener sa fenêtre, s'arrête avant lui.
    std::unique_ptr<ProcessusNavigateur> processus;
    InstanceNavigateur instance(dossierDonneesApplication(configuration.identifiant));
    switch (instance.acquerir()) {
        case InstanceNavigateur::Etat::Acquise: break;
        case InstanceNavigateur::Etat::AutreRamenee: return {IssueFenetre::Etat::DejaOuverte, MESSAGE_FENETRE_RAMENEE};
        case InstanceNavigateur::Etat::AutreOuverte: return {IssueFenetre::Etat::DejaOuverte, MESSAGE_FENETRE_DEJA_OUVERTE};
        case InstanceNavigateur::Etat::Erreur: return {IssueFenetre::Etat::Echec, instance.erreur()};
    }

    const std::uint16_t port = portFenetreNavigateur(std::getenv(VARIABLE_PORT_FENETRE));
    // La ligne de commande se lit par tout utilisateur du poste : elle ne porte qu'un ticket à usage unique.
    const std::string ticket = genererJeton();
    const std::string jeton = genererJeton();
    // Déclarés avant le serveur : ses fils de calcul s'en servent jusqu'à son arrêt.
    SuiviPages suivi(GRACE_PAGE_FERMEE);
    std::atomic<bool> actif{false};
    ServeurLan serveur(actif);
    const auto ouverture = serveur.ouvrirServeurLocal(port, std::make_shared<const RouteurPage>(registre, port, ticket, jeton, suivi));
    if (ouverture.issue != IssueOuverture::Ouvert) {
        return {IssueFenetre::Etat::Echec, ouverture.erreur + " (un autre programme utilise-t-il ce port ?)"};
    }

    const auto donnees_locales = dossierDonneesLocales().value_or(dossierTemporaire());
    const auto profil = dossierProfilFenetre(donnees_locales, configuration.identifiant);
    // Le profil garde la base des fiches : ses dossiers sont pour l'utilisateur seul.
    if (const std::string e = creerDossiersPrives(profil); !e.empty()) {
        return {IssueFenetre::Etat::Echec, "dossier du profil " + profil.string() + " impossible à créer : " + e};
    }

    processus = std::make_unique<ProcessusNavigateur>(navigateur, argumentsNavigateur(port, ticket, profil, configuration),
                                                      [&suivi] { suivi.navigateurTermine(); });
    if (!processus->lance()) return {IssueFenetre::Etat::Echec, processus->erreur()};
    instance.ecouter([p = processus.get()] { p->ramenerFenetre(); });
    surArretDemande([&suivi] { suivi.arreter(); });

    suivi.attendreFin();

    surArretDemande(nullptr);
    // Le navigateur peut garder un processus de fond après sa dernière fenêtre : il est arrêté ici.
    processus->terminer();
    if (options.a_la_fermeture) options.a_la_fermeture();
    return {IssueFenetre::Etat::Terminee, {}};
}

}  // namespace kaloma
