#include "fenetre_navigateur.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>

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

std::optional<std::uint16_t> lirePortFenetre(const std::filesystem::path& fichier) {
    std::ifstream f(fichier);
    std::string texte;
    if (!std::getline(f, texte)) return std::nullopt;
    while (!texte.empty() && (texte.back() == '\r' || texte.back() == ' ')) texte.pop_back();
    unsigned valeur = 0;
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    if (erreur != std::errc() || fin != texte.data() + texte.size() || valeur < PORT_FENETRE_NAVIGATEUR ||
        valeur > PORT_FENETRE_DERNIER) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(valeur);
}

std::filesystem::path dossierCompteFenetre(const std::filesystem::path& donnees_locales, const std::string& identifiant) {
    return donnees_locales / "KALOMA" / identifiant;
}

std::filesystem::path dossierProfilFenetre(const std::filesystem::path& donnees_locales, const std::string& identifiant) {
    return dossierCompteFenetre(donnees_locales, identifiant) / "profil-fenetre";
}

std::vector<std::string> argumentsNavigateur(std::uint16_t port, const std::string& ticket,
                                             const std::filesystem::path& profil, const ConfigurationApplication& configuration) {
    return {
        "--app=http://127.0.0.1:" + std::to_string(port) + "/#ticket=" + ticket,
        "--user-data-dir=" + profil.string(),
        "--no-first-run",
        "--no-default-browser-check",
        "--window-size=" + std::to_string(configuration.largeur) + "," + std::to_string(configuration.hauteur),
        // Fenêtre couverte ou en arrière-plan : la page garde ses minuteurs (échanges du partage, verrou).
        "--disable-backgrounding-occluded-windows",
        "--disable-renderer-backgrounding",
        "--disable-background-timer-throttling",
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

    // La ligne de commande se lit par tout utilisateur du poste : elle ne porte qu'un ticket à usage unique.
    const std::string ticket = genererJeton();
    const std::string jeton = genererJeton();
    const auto donnees_locales = dossierDonneesLocales().value_or(dossierTemporaire());
    const auto compte = dossierCompteFenetre(donnees_locales, configuration.identifiant);
    const auto profil = dossierProfilFenetre(donnees_locales, configuration.identifiant);
    // Le profil garde la base des fiches : ses dossiers sont pour l'utilisateur seul.
    if (const std::string e = creerDossiersPrives(profil); !e.empty()) {
        return {IssueFenetre::Etat::Echec, "dossier du profil " + profil.string() + " impossible à créer : " + e};
    }

    // Déclarés avant le serveur : ses fils de calcul s'en servent jusqu'à son arrêt.
    SuiviPages suivi(GRACE_PAGE_FERMEE);
    std::atomic<bool> actif{false};
    ServeurLan serveur(actif);
    std::shared_ptr<const RouteurPage> routeur;
    const auto ouvrir = [&](std::uint16_t p) {
        routeur = std::make_shared<const RouteurPage>(registre, p, ticket, jeton, suivi);
        return serveur.ouvrirServeurLocal(p, routeur);
    };
    std::uint16_t port = 0;
    const char* variable = std::getenv(VARIABLE_PORT_FENETRE);
    const auto port_note = lirePortFenetre(compte / FICHIER_PORT_FENETRE);
    if (variable != nullptr || port_note) {
        // Port imposé (tests) ou noté : c'est lui ou rien (un autre port serait une autre base, vide).
        port = variable != nullptr ? portFenetreNavigateur(variable) : *port_note;
        const auto limite = std::chrono::steady_clock::now() + ATTENTE_PORT_OCCUPE;
        auto ouverture = ouvrir(port);
        while (ouverture.issue != IssueOuverture::Ouvert && std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            ouverture = ouvrir(port);
        }
        if (ouverture.issue != IssueOuverture::Ouvert) {
            const std::string tenant = programmeSurLePort(port);
            return {IssueFenetre::Etat::Echec,
                    "le port 127.0.0.1:" + std::to_string(port) + " de la fenêtre est occupé" +
                        (tenant.empty() ? " par un autre programme" : " par " + tenant) +
                        ". Fermez ce programme, puis relancez KALOMA PTME."};
        }
    } else {
        // Premier lancement du compte : le premier port libre de la plage (un autre compte du poste peut tenir
        // le premier), tenu dès l'essai, puis noté.
        for (std::uint16_t p = PORT_FENETRE_NAVIGATEUR; p <= PORT_FENETRE_DERNIER && port == 0; ++p) {
            if (ouvrir(p).issue == IssueOuverture::Ouvert) port = p;
        }
        if (port == 0) {
            return {IssueFenetre::Etat::Echec, "aucun port libre entre " + std::to_string(PORT_FENETRE_NAVIGATEUR) + " et " +
                                                   std::to_string(PORT_FENETRE_DERNIER) + " sur 127.0.0.1"};
        }
        if (const std::string erreur = ecrireFichierEntier(compte / FICHIER_PORT_FENETRE, std::to_string(port) + "\n");
            !erreur.empty()) {
            return {IssueFenetre::Etat::Echec, "port de la fenêtre impossible à noter : " + erreur};
        }
    }

    // Un navigateur resté ouvert sur notre profil recevra l'adresse du lancement (il ouvre la nouvelle page) :
    // il est rattaché à l'hôte pour finir avec lui.
    const std::uint32_t navigateur_reste = navigateurSurLeProfil(profil);
    processus = std::make_unique<ProcessusNavigateur>(navigateur, argumentsNavigateur(port, ticket, profil, configuration),
                                                      [&suivi] { suivi.navigateurTermine(); });
    if (!processus->lance()) return {IssueFenetre::Etat::Echec, processus->erreur()};
    processus->rattacher(navigateur_reste);
    instance.ecouter([p = processus.get(), routeur, port, profil, &configuration] {
        p->ramenerFenetre([&] {
            std::string neuf = genererJeton();
            routeur->renouvelerTicket(neuf);
            return argumentsNavigateur(port, neuf, profil, configuration);
        });
    });
    surArretDemande([&suivi] { suivi.arreter(); });

    suivi.attendreFin();

    surArretDemande(nullptr);
    // Le navigateur peut garder un processus de fond après sa dernière fenêtre : il est arrêté ici.
    processus->terminer();
    if (options.a_la_fermeture) options.a_la_fermeture();
    arretAcheve();
    return {IssueFenetre::Etat::Terminee, {}};
}

}  // namespace kaloma
