/*
 * Linux connection-loop core: one epoll instance per loop watches the wake descriptor, the shared
 * listening socket and each waiting connection, keyed by connection id in data.u64. preparer runs
 * once, surveiller on each change of wait, and attendre each turn, returning ready ids with a
 * hangup or error flag.
 */
#include "coeur_boucle.h"

#include <array>
#include <cstdint>
#include <sys/epoll.h>

// Boucle de Linux : epoll sur l'écoute, le réveil et les connexions qui attendent.

namespace kaloma {

namespace {

std::uint32_t evenementsEpoll(Attente attente) {
    switch (attente) {
        // EPOLLRDHUP wakes a reading connection when the client shuts its sending side, so lire
        // sees the end and closes or finishes the request.
        case Attente::Lecture: return EPOLLIN | EPOLLRDHUP;
        case Attente::Ecriture: return EPOLLOUT;
        case Attente::Aucune:
        case Attente::Fermeture: break;
    }
    // Aucun événement demandé : epoll signale quand même la fermeture et les erreurs.
    return 0;
}

class BoucleEpoll final : public CoeurBoucle {
public:
    using CoeurBoucle::CoeurBoucle;

private:
    bool preparer() override {
        epoll_ = Descripteur(::epoll_create1(EPOLL_CLOEXEC));
        if (!epoll_.valide()) return false;
        inscrire(EPOLL_CTL_ADD, reveil().fd(), EPOLLIN, ID_REVEIL);
        return true;
    }

    void attendre(std::chrono::milliseconds delai, std::vector<Evenement>& prets) override {
        // At most 128 events per call; the rest are reported on later turns. A failed wait returns
        // -1 and adds nothing.
        const int n = ::epoll_wait(epoll_.fd(), evenements_.data(), static_cast<int>(evenements_.size()),
                                   static_cast<int>(delai.count()));
        for (int i = 0; i < n; ++i) {
            const epoll_event& e = evenements_[static_cast<std::size_t>(i)];
            prets.push_back({e.data.u64, (e.events & (EPOLLHUP | EPOLLERR)) != 0});
        }
    }

    void surveiller(std::uint64_t id, const Connexion& c, Attente avant) override {
        // A connection whose previous wait was Aucune has never been registered and is added;
        // later changes modify the existing entry.
        inscrire(avant == Attente::Aucune ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.socket.fd(), evenementsEpoll(c.attente), id);
    }

    void surveillerEcoute(bool oui) override {
        // Toggled by ADD and DEL, never MOD, since an EPOLLEXCLUSIVE entry cannot be modified.
        if (oui) {
            // Une seule boucle réveillée par connexion entrante.
            inscrire(EPOLL_CTL_ADD, ecoute().fd(), EPOLLIN | EPOLLEXCLUSIVE, ID_ECOUTE);
        } else {
            ::epoll_ctl(epoll_.fd(), EPOLL_CTL_DEL, ecoute().fd(), nullptr);
        }
    }

    void inscrire(int operation, int fd, std::uint32_t evenements, std::uint64_t id) {
        epoll_event e{};
        e.events = evenements;
        e.data.u64 = id;
        ::epoll_ctl(epoll_.fd(), operation, fd, &e);
    }

    Descripteur epoll_;
    std::array<epoll_event, 128> evenements_{};
};

}  // namespace

std::unique_ptr<CoeurBoucle> creerBoucle(std::shared_ptr<ContexteBoucles> contexte, std::shared_ptr<Descripteur> ecoute) {
    return std::make_unique<BoucleEpoll>(std::move(contexte), std::move(ecoute));
}

}  // namespace kaloma
