#include "coeur_boucle.h"

#include "systeme_windows.h"

#include <cstdint>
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
        for (const auto& [id, c] : connexions()) {
            if (c.attente == Attente::Aucune) continue;
            sondes_.push_back({versSocket(c.socket.fd()), evenementsWsaPoll(c.attente), 0});
            ids_.push_back(id);
        }
        const int n = ::WSAPoll(sondes_.data(), static_cast<ULONG>(sondes_.size()), static_cast<INT>(delai.count()));
        if (n <= 0) return;
        for (std::size_t i = 0; i < sondes_.size(); ++i) {
            const short r = sondes_[i].revents;
            if (r != 0) prets.push_back({ids_[i], (r & (POLLHUP | POLLERR | POLLNVAL)) != 0});
        }
    }

    // Les attentes sont relues dans les connexions à chaque tour : rien à inscrire.
    void surveiller(std::uint64_t, const Connexion&, Attente) override {}
    void surveillerEcoute(bool) override {}

    std::vector<WSAPOLLFD> sondes_;
    std::vector<std::uint64_t> ids_;
};

}  // namespace

std::unique_ptr<CoeurBoucle> creerBoucle(std::shared_ptr<ContexteBoucles> contexte, std::shared_ptr<Descripteur> ecoute) {
    return std::make_unique<BoucleWsaPoll>(std::move(contexte), std::move(ecoute));
}

}  // namespace kaloma
