#include "coeur_boucle.h"

#include "systeme_windows.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

// Boucle de Windows : WSAPoll sur le réveil, l'écoute et les connexions qui attendent, relus à chaque tour
// (WSAPoll ne garde aucune inscription entre deux appels).

namespace kaloma {

namespace {

short evenementsWsaPoll(Attente attente) {
    switch (attente) {
        case Attente::Lecture: return POLLRDNORM;
        case Attente::Ecriture: return POLLWRNORM;
        case Attente::Aucune:
        case Attente::Fermeture: break;
    }
    // Aucun événement demandé : WSAPoll signale quand même la fermeture et les erreurs.
    return 0;
}

class BoucleWsaPoll final : public CoeurBoucle {
public:
    using CoeurBoucle::CoeurBoucle;

private:
    bool preparer() override { return true; }

    void attendre(std::chrono::milliseconds delai, std::vector<Evenement>& prets) override {
        sondes_.clear();
        ids_.clear();
        sondes_.push_back({versSocket(reveil().fd()), POLLRDNORM, 0});
        ids_.push_back(ID_REVEIL);
        if (ecouteActive()) {
            sondes_.push_back({versSocket(ecoute().fd()), POLLRDNORM, 0});
            ids_.push_back(ID_ECOUTE);
        }
        std::erase_if(muettes_, [this](std::uint64_t id) { return !connexions().contains(id); });
        for (const auto& [id, c] : connexions()) {
            if (c.attente == Attente::Aucune || muettes_.contains(id)) continue;
            sondes_.push_back({versSocket(c.socket.fd()), evenementsWsaPoll(c.attente), 0});
            ids_.push_back(id);
        }
        const int n = ::WSAPoll(sondes_.data(), static_cast<ULONG>(sondes_.size()), static_cast<INT>(delai.count()));
        if (n <= 0) return;
        for (std::size_t i = 0; i < sondes_.size(); ++i) {
            const short r = sondes_[i].revents;
            if (r == 0) continue;
            // POLLHUP vient aussi d'un client qui a seulement fermé son sens d'écriture et attend la réponse
            // (epoll ne le signale pas) : une connexion en calcul n'est pas fermée pour cela, elle n'est plus
            // sondée jusqu'à sa réponse, pour que WSAPoll ne rende pas la main aussitôt à chaque tour.
            const bool erreur = (r & (POLLERR | POLLNVAL)) != 0;
            const auto c = connexions().find(ids_[i]);
            if (!erreur && (r & POLLHUP) && c != connexions().end() && c->second.attente == Attente::Fermeture) {
                muettes_.insert(ids_[i]);
                continue;
            }
            prets.push_back({ids_[i], erreur});
        }
    }

    // Les attentes sont relues dans les connexions à chaque tour : rien à inscrire, sinon sonder de nouveau
    // une connexion mise de côté quand elle attend autre chose.
    void surveiller(std::uint64_t id, const Connexion&, Attente) override { muettes_.erase(id); }
    void surveillerEcoute(bool) override {}

    std::vector<WSAPOLLFD> sondes_;
    std::vector<std::uint64_t> ids_;
    std::unordered_set<std::uint64_t> muettes_;  // en calcul, client à moitié parti : plus sondées
};

}  // namespace

std::unique_ptr<CoeurBoucle> creerBoucle(std::shared_ptr<ContexteBoucles> contexte, std::shared_ptr<Descripteur> ecoute) {
    return std::make_unique<BoucleWsaPoll>(std::move(contexte), std::move(ecoute));
}

}  // namespace kaloma
