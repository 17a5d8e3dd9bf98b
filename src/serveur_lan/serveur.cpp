#include "serveur.h"

#include "limites.h"

#include <cerrno>
#include <chrono>

namespace kaloma {

PlagePorts plagePorts(std::uint16_t portDemande) {
    PlagePorts plage;
    plage.premier = portDemande == 0 ? PORT_PAR_DEFAUT : portDemande;
    // Borne exclusive : premier + 10 saturé à 65 535.
    const std::uint32_t borne = std::min<std::uint32_t>(plage.premier + NB_PORTS_ESSAYES, 65535);
    plage.dernier = borne - 1;
    return plage;
}

ServeurLan::ServeurLan(std::atomic<bool>& actif) : actif_(actif), pool_(NB_MAX_FILS_SERVICE, TAILLE_MAX_FILE_CONNEXIONS) {}

ServeurLan::~ServeurLan() {
    actif_.store(false);
    attendreFinBoucle();
}

void ServeurLan::attendreFinBoucle() {
    std::lock_guard verrou(verrou_demarrage_);
    if (fil_acceptation_.joinable()) fil_acceptation_.join();
}

ResultatOuverture ServeurLan::ouvrirServeur(std::uint16_t portDemande, std::shared_ptr<const Routeur> routeur,
                                            const std::function<void(const std::string&, std::uint16_t)>& publier) {
    std::lock_guard verrou(verrou_demarrage_);
    if (actif_.load()) return {IssueOuverture::DejaActif, {}};
    // La boucle précédente a vu le drapeau à faux : elle finit en moins d'une attente.
    if (fil_acceptation_.joinable()) fil_acceptation_.join();

    const PlagePorts plage = plagePorts(portDemande);
    ResultatEcoute ecoute;
    for (std::uint32_t port = plage.premier; port <= plage.dernier && !ecoute.socket.valide(); ++port) {
        ecoute = ouvrirEcouteTcp(static_cast<std::uint16_t>(port));
    }
    if (!ecoute.socket.valide()) {
        ecoute = ouvrirEcouteTcp(0);
        if (!ecoute.socket.valide()) {
            return {IssueOuverture::Echec, "Impossible d'ouvrir le port Wi-Fi local : " + messageErreurSysteme(ecoute.erreur)};
        }
    }
    const ResultatPort port = lirePortLocal(ecoute.socket.fd());
    if (port.erreur != 0) return {IssueOuverture::Echec, "Adresse locale indisponible : " + messageErreurSysteme(port.erreur)};
    if (const int erreur = rendreNonBloquant(ecoute.socket.fd()); erreur != 0) {
        return {IssueOuverture::Echec, "Configuration socket impossible : " + messageErreurSysteme(erreur)};
    }
    publier(trouverAdresseLocale(), port.port);
    actif_.store(true);
    fil_acceptation_ = std::thread([this, s = std::move(ecoute.socket), r = std::move(routeur)]() mutable {
        boucleAcceptation(std::move(s), std::move(r));
    });
    return {IssueOuverture::Ouvert, {}};
}

void ServeurLan::boucleAcceptation(Descripteur ecoute, std::shared_ptr<const Routeur> routeur) {
    using namespace std::chrono;
    while (actif_.load()) {
        const int fd = accepterConnexion(ecoute.fd());
        if (fd >= 0) {
            pool_.soumettre(Descripteur(fd), routeur);
        } else if (fd == -EAGAIN || fd == -EWOULDBLOCK) {
            // Attente de 30 ms au plus, écourtée dès qu'une connexion arrive.
            attendreLisible(ecoute.fd(), static_cast<int>(ATTENTE_SANS_CONNEXION.count()));
        } else {
            std::this_thread::sleep_for(ATTENTE_APRES_ERREUR);
        }
    }
    // `ecoute` est fermé ici : le port est libéré.
}

}  // namespace kaloma
