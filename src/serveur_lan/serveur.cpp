/*
 * Opens a listening socket and runs several accept loops on it, which stop through the shared
 * actif_ flag. ouvrirServeur tries a range of ports, then any free port, and publishes the address
 * it got; ouvrirServeurLocal binds loopback on one exact port. Both take verrou_demarrage_, refuse
 * while actif_ is true and join the loops of a previous run. Both end in demarrerBoucles, which
 * stores a fresh ContexteBoucles that the accessors read atomically.
 */
#include "serveur.h"

#include "limites.h"

#include <cerrno>
#include <algorithm>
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

std::size_t plafondConnexionsPour(std::size_t limite_descripteurs) {
    // The reserve is capped at half the limit, so the subtraction cannot wrap. A limit of 0 still
    // yields 1 connection.
    const std::size_t reserve = std::min(RESERVE_DESCRIPTEURS, limite_descripteurs / 2);
    return std::max<std::size_t>(1, std::min(NB_MAX_CONNEXIONS, limite_descripteurs - reserve));
}

ServeurLan::ServeurLan(std::atomic<bool>& actif) : actif_(actif), pool_(NB_FILS_CALCUL) {}

ServeurLan::~ServeurLan() {
    // The loops stop on this flag, so it is cleared before they are joined.
    actif_.store(false);
    attendreFinBoucle();
}

void ServeurLan::attendreFinBoucle() {
    std::lock_guard verrou(verrou_demarrage_);
    for (auto& fil : boucles_) fil.join();
    boucles_.clear();
}

std::size_t ServeurLan::connexionsOuvertes() const {
    // demarrerBoucles replaces contexte_ while other threads may read it, hence the atomic
    // shared_ptr load.
    const auto contexte = std::atomic_load(&contexte_);
    return contexte ? contexte->ouvertes.load() : 0;
}

std::size_t ServeurLan::plafondConnexions() const {
    const auto contexte = std::atomic_load(&contexte_);
    return contexte ? contexte->max_connexions : 0;
}

ResultatOuverture ServeurLan::ouvrirServeur(std::uint16_t portDemande, std::shared_ptr<const Aiguillage> routeur,
                                            const std::function<void(const std::string&, std::uint16_t)>& publier) {
    std::lock_guard verrou(verrou_demarrage_);
    if (actif_.load()) return {IssueOuverture::DejaActif, {}};
    // Les boucles précédentes ont vu le drapeau à faux : elles finissent en moins d'une attente.
    for (auto& fil : boucles_) fil.join();
    boucles_.clear();

    const PlagePorts plage = plagePorts(portDemande);
    ResultatEcoute ecoute;
    for (std::uint32_t port = plage.premier; port <= plage.dernier && !ecoute.socket.valide(); ++port) {
        ecoute = ouvrirEcouteTcp(static_cast<std::uint16_t>(port));
    }
    if (!ecoute.socket.valide()) {
        // Port 0 lets the system pick any free port. lirePortLocal then reads which port was
        // chosen, and that is the one published.
        ecoute = ouvrirEcouteTcp(0);
        if (!ecoute.socket.valide()) {
            return {IssueOuverture::Echec, "Impossible d'ouvrir le port Wi-Fi local : " + messageErreurSysteme(ecoute.erreur)};
        }
    }
    const ResultatPort port = lirePortLocal(ecoute.socket.fd());
    if (port.erreur != 0) return {IssueOuverture::Echec, "Adresse locale indisponible : " + messageErreurSysteme(port.erreur)};
    // Several loops accept on this one socket. In non-blocking mode, an accept with nothing
    // pending returns instead of holding the loop.
    if (const int erreur = rendreNonBloquant(ecoute.socket.fd()); erreur != 0) {
        return {IssueOuverture::Echec, "Configuration socket impossible : " + messageErreurSysteme(erreur)};
    }
    publier(trouverAdresseLocale(), port.port);
    return demarrerBoucles(std::move(ecoute.socket), std::move(routeur));
}

ResultatOuverture ServeurLan::ouvrirServeurLocal(std::uint16_t port, std::shared_ptr<const Aiguillage> routeur) {
    std::lock_guard verrou(verrou_demarrage_);
    if (actif_.load()) return {IssueOuverture::DejaActif, {}};
    for (auto& fil : boucles_) fil.join();
    boucles_.clear();
    ResultatEcoute ecoute = ouvrirEcouteTcp(port, true);
    if (!ecoute.socket.valide()) {
        return {IssueOuverture::Echec, "Impossible d'ouvrir le port 127.0.0.1:" + std::to_string(port) + " : " +
                                           messageErreurSysteme(ecoute.erreur)};
    }
    if (const int erreur = rendreNonBloquant(ecoute.socket.fd()); erreur != 0) {
        return {IssueOuverture::Echec, "Configuration socket impossible : " + messageErreurSysteme(erreur)};
    }
    return demarrerBoucles(std::move(ecoute.socket), std::move(routeur));
}

ResultatOuverture ServeurLan::demarrerBoucles(Descripteur ecoute, std::shared_ptr<const Aiguillage> routeur) {
    // La limite est relue à chaque démarrage : elle a pu changer depuis le lancement.
    auto contexte = std::make_shared<ContexteBoucles>(actif_, std::move(routeur), pool_,
                                                      plafondConnexionsPour(limiteDescripteurs()));
    std::atomic_store(&contexte_, contexte);
    // Each loop keeps a copy of this pointer, so the listening socket closes only after the last
    // loop has finished.
    auto partagee = std::make_shared<Descripteur>(std::move(ecoute));
    // hardware_concurrency may return 0, so at least one loop is started.
    const std::size_t nombre = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, NB_MAX_BOUCLES);
    actif_.store(true);
    for (std::size_t i = 0; i < nombre; ++i) {
        try {
            boucles_.emplace_back([contexte, partagee] { executerBoucle(contexte, partagee); });
        } catch (const std::system_error&) {
            if (boucles_.empty()) {
                actif_.store(false);
                return {IssueOuverture::Echec, "Impossible d'ouvrir le port Wi-Fi local : plus de fil disponible"};
            }
        }
    }
    return {IssueOuverture::Ouvert, {}};
}

}  // namespace kaloma
