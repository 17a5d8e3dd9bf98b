#include "boucle.h"

#include "contenu_noyau.h"
#include "limites.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace kaloma {

namespace {

using Horloge = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint64_t ID_ECOUTE = 0;
constexpr std::uint64_t ID_REVEIL = 1;
constexpr std::size_t TAILLE_LECTURE_CORPS = 65536;
constexpr std::string_view FIN_TETE = "\r\n\r\n";

enum class Phase { Tete, Corps, Calcul, Ecriture };

struct Connexion {
    Descripteur socket;
    Phase phase = Phase::Tete;
    Horloge::time_point echeance;
    std::string tampon;
    std::string adresse_client;
    EnteteAnalysee entete;
    std::string tete_reponse;
    std::vector<Morceau> corps_reponse;
    std::shared_ptr<const ContenuNoyau> noyau;  // corps envoyé par sendfile après la tête
    std::size_t envoye = 0;
    std::size_t total = 0;
    bool attend_ecriture = false;
    bool octets_en_trop = false;
    bool surveillee = false;  // inscrite dans epoll
};

// Réponses rendues par les fils de calcul ; la boucle est réveillée par son eventfd.
struct BoiteReponses {
    std::mutex verrou;
    std::vector<std::pair<std::uint64_t, std::optional<Reponse>>> pretes;
    Descripteur reveil;

    void deposer(std::uint64_t id, std::optional<Reponse> reponse) {
        {
            std::lock_guard garde(verrou);
            pretes.emplace_back(id, std::move(reponse));
        }
        const std::uint64_t un = 1;
        [[maybe_unused]] const auto ecrit = ::write(reveil.fd(), &un, sizeof un);
    }
};

class Boucle {
public:
    Boucle(std::shared_ptr<ContexteBoucles> contexte, std::shared_ptr<Descripteur> ecoute)
        : ctx_(std::move(contexte)), ecoute_(std::move(ecoute)), boite_(std::make_shared<BoiteReponses>()) {}

    ~Boucle() { ctx_->ouvertes.fetch_sub(connexions_.size()); }

    void executer() {
        epoll_ = Descripteur(::epoll_create1(EPOLL_CLOEXEC));
        boite_->reveil = Descripteur(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!epoll_.valide() || !boite_->reveil.valide()) return;
        surveiller(EPOLL_CTL_ADD, boite_->reveil.fd(), EPOLLIN, ID_REVEIL);
        ecouter(true);
        std::array<epoll_event, 128> evenements{};
        auto dernier_balayage = Horloge::now();
        while (ctx_->actif.load()) {
            const int n = ::epoll_wait(epoll_.fd(), evenements.data(), static_cast<int>(evenements.size()),
                                       static_cast<int>(ATTENTE_SANS_CONNEXION.count()));
            maintenant_ = Horloge::now();
            for (int i = 0; i < n; ++i) traiterEvenement(evenements[static_cast<std::size_t>(i)]);
            if (maintenant_ - dernier_balayage >= 50ms) {
                balayer();
                dernier_balayage = maintenant_;
            }
            if (!ecoute_active_ && maintenant_ >= reprise_ecoute_ && ctx_->ouvertes.load() < ctx_->max_connexions) ecouter(true);
        }
        // Arrêt : les connexions encore ouvertes sont fermées, personne n'attend un client pour finir.
        ctx_->ouvertes.fetch_sub(connexions_.size());
        connexions_.clear();
    }

private:
    using Iterateur = std::unordered_map<std::uint64_t, Connexion>::iterator;

    void surveiller(int operation, int fd, std::uint32_t evenements, std::uint64_t id) {
        epoll_event e{};
        e.events = evenements;
        e.data.u64 = id;
        ::epoll_ctl(epoll_.fd(), operation, fd, &e);
    }

    // Inscrit la connexion dans epoll (ou change ce qu'elle attend).
    void attendre(Iterateur it, std::uint32_t evenements) {
        Connexion& c = it->second;
        surveiller(c.surveillee ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.socket.fd(), evenements, it->first);
        c.surveillee = true;
    }

    void ecouter(bool oui) {
        if (oui == ecoute_active_) return;
        if (oui) {
            // Une seule boucle réveillée par connexion entrante.
            surveiller(EPOLL_CTL_ADD, ecoute_->fd(), EPOLLIN | EPOLLEXCLUSIVE, ID_ECOUTE);
        } else {
            ::epoll_ctl(epoll_.fd(), EPOLL_CTL_DEL, ecoute_->fd(), nullptr);
        }
        ecoute_active_ = oui;
    }

    void traiterEvenement(const epoll_event& e) {
        if (e.data.u64 == ID_ECOUTE) return accepter();
        if (e.data.u64 == ID_REVEIL) return recevoirReponses();
        const auto it = connexions_.find(e.data.u64);
        if (it == connexions_.end()) return;
        Connexion& c = it->second;
        switch (c.phase) {
            case Phase::Tete:
            case Phase::Corps: return lire(it);
            case Phase::Ecriture: return ecrire(it);
            case Phase::Calcul:
                // Client parti pendant le calcul : la réponse sera jetée à son arrivée.
                if (e.events & (EPOLLHUP | EPOLLERR)) fermer(it);
                return;
        }
    }

    void accepter() {
        for (std::size_t k = 0; k < NB_ACCEPTATIONS_PAR_REVEIL; ++k) {
            if (ctx_->ouvertes.load() >= ctx_->max_connexions) {
                // Plafond atteint : les suivantes attendent dans la file du noyau, sans descripteur.
                ecouter(false);
                reprise_ecoute_ = maintenant_;
                return;
            }
            std::string adresse;
            const int fd = accepterConnexionNonBloquante(ecoute_->fd(), &adresse);
            if (fd == -EAGAIN || fd == -EWOULDBLOCK) return;
            if (fd < 0) {
                // Descripteurs épuisés ou autre erreur : pause avant de réessayer, sans boucler à vide.
                ecouter(false);
                reprise_ecoute_ = maintenant_ + ATTENTE_APRES_ERREUR;
                return;
            }
            ctx_->ouvertes.fetch_add(1);
            const std::uint64_t id = prochain_id_++;
            Connexion c;
            c.socket = Descripteur(fd);
            c.adresse_client = std::move(adresse);
            c.echeance = maintenant_ + DELAI_RECEPTION_REQUETE;
            const auto [it, insere] = connexions_.emplace(id, std::move(c));
            // La requête est souvent déjà arrivée : lue et servie tout de suite, la connexion n'entre
            // dans epoll que si elle doit attendre.
            lire(it);
        }
    }

    void lire(Iterateur it) {
        Connexion& c = it->second;
        std::array<char, TAILLE_LECTURE_CORPS> morceau;
        for (;;) {
            std::size_t a_lire = TAILLE_MORCEAU_LECTURE;
            if (c.phase == Phase::Corps) {
                const std::size_t recu = c.tampon.size() - c.entete.fin_entete;
                const auto attendu = static_cast<std::size_t>(c.entete.longueur_corps);
                if (recu >= attendu) return requeteLue(it);
                a_lire = std::min(morceau.size(), attendu - recu);
            }
            const ssize_t n = ::recv(c.socket.fd(), morceau.data(), a_lire, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!c.surveillee) attendre(it, EPOLLIN | EPOLLRDHUP);
                return;
            }
            if (n <= 0) {
                // Fin ou erreur : tête incomplète fermée sans réponse, corps court traité tel quel.
                if (c.phase == Phase::Tete) return fermer(it);
                return requeteLue(it);
            }
            const std::size_t avant = c.tampon.size();
            c.tampon.append(morceau.data(), static_cast<std::size_t>(n));
            if (c.phase == Phase::Tete && !avancerTete(c, avant)) return fermer(it);
        }
    }

    // Faux si la connexion doit être fermée sans réponse.
    bool avancerTete(Connexion& c, std::size_t avant) const {
        const std::size_t depart = avant >= FIN_TETE.size() - 1 ? avant - (FIN_TETE.size() - 1) : 0;
        if (std::string_view(c.tampon).find(FIN_TETE, depart) == std::string_view::npos) {
            return c.tampon.size() <= TAILLE_MAX_ENTETE;
        }
        c.entete = analyserEntete(c.tampon, ctx_->routeur->tailleMaxCorps());
        if (c.entete.issue != IssueEntete::Complete) return false;
        c.phase = Phase::Corps;
        return true;
    }

    void requeteLue(Iterateur it) {
        Connexion& c = it->second;
        c.phase = Phase::Calcul;
        Requete requete = std::move(c.entete.requete);
        const std::size_t debut_corps = std::min(c.entete.fin_entete, c.tampon.size());
        requete.corps = c.tampon.substr(debut_corps, static_cast<std::size_t>(c.entete.longueur_corps));
        requete.adresse_client = c.adresse_client;
        // Octets reçus au-delà de la requête : le client en envoie d'autres, à vider avant de fermer.
        c.octets_en_trop = c.tampon.size() > debut_corps + requete.corps.size();
        std::string().swap(c.tampon);
        const Aiguillage& routeur = *ctx_->routeur;
        try {
            if (routeur.surFilDeCalcul(requete)) {
                // Plus rien à lire pendant le calcul.
                attendre(it, 0);
                ctx_->pool.soumettre([boite = boite_, routeur = ctx_->routeur, id = it->first, requete = std::move(requete)] {
                    std::optional<Reponse> reponse;
                    try {
                        routeur->traiter(requete, [&reponse](const Reponse& r) { reponse = r; });
                    } catch (...) {
                        reponse.reset();
                    }
                    boite->deposer(id, std::move(reponse));
                });
                return;
            }
            std::optional<Reponse> reponse;
            routeur.traiter(requete, [&reponse](const Reponse& r) { reponse = r; });
            if (!reponse) return fermer(it);
            commencerEcriture(it, std::move(*reponse));
        } catch (...) {
            // Mémoire épuisée ou autre imprévu : la connexion est fermée, le serveur continue.
            fermer(it);
        }
    }

    void recevoirReponses() {
        std::uint64_t compte = 0;
        [[maybe_unused]] const auto lu = ::read(boite_->reveil.fd(), &compte, sizeof compte);
        std::vector<std::pair<std::uint64_t, std::optional<Reponse>>> pretes;
        {
            std::lock_guard garde(boite_->verrou);
            pretes.swap(boite_->pretes);
        }
        for (auto& [id, reponse] : pretes) {
            const auto it = connexions_.find(id);
            if (it == connexions_.end() || it->second.phase != Phase::Calcul) continue;
            if (!reponse) {
                fermer(it);
                continue;
            }
            commencerEcriture(it, std::move(*reponse));
        }
    }

    void commencerEcriture(Iterateur it, Reponse reponse) {
        Connexion& c = it->second;
        const std::size_t taille = reponse.tailleCorps();
        c.tete_reponse = construireTete(reponse.statut, reponse.type, taille);
        c.corps_reponse = std::move(reponse.corps);
        c.noyau = std::move(reponse.noyau);
        c.total = c.tete_reponse.size() + taille;
        c.envoye = 0;
        c.phase = Phase::Ecriture;
        c.echeance = maintenant_ + DELAI_ECRITURE;
        ecrire(it);
    }

    void ecrire(Iterateur it) {
        Connexion& c = it->second;
        std::vector<std::string_view> morceaux;
        morceaux.reserve(c.corps_reponse.size() + 1);
        morceaux.emplace_back(c.tete_reponse);
        if (!c.noyau) {
            for (const auto& m : c.corps_reponse) morceaux.emplace_back(*m);
        }
        const std::size_t tete = c.tete_reponse.size();
        for (;;) {
            // Avec une copie du noyau : la tête d'abord (annonçant la suite), puis le corps par sendfile.
            const ssize_t n = c.noyau && c.envoye >= tete
                                  ? envoyerFichierDepuis(c.socket.fd(), c.noyau->fd(), c.envoye - tete, c.total - c.envoye)
                                  : envoyerDepuis(c.socket.fd(), morceaux, c.envoye, c.noyau != nullptr);
            if (n < 0) return fermer(it);
            if (n == 0) {
                if (!c.attend_ecriture) {
                    attendre(it, EPOLLOUT);
                    c.attend_ecriture = true;
                }
                return;
            }
            c.envoye += static_cast<std::size_t>(n);
            c.echeance = maintenant_ + DELAI_ECRITURE;
            if (c.envoye >= c.total) {
                // Fermer avec des octets non lus enverrait un RST qui peut effacer la réponse chez le client.
                if (c.octets_en_trop) viderEntree(c.socket.fd());
                return fermer(it);
            }
        }
    }

    // Délais : tête non reçue à temps, corps en retard (traité tel quel), écriture sans progrès.
    void balayer() {
        std::vector<std::uint64_t> echues;
        for (const auto& [id, c] : connexions_) {
            if (c.phase != Phase::Calcul && maintenant_ >= c.echeance) echues.push_back(id);
        }
        for (const auto id : echues) {
            const auto it = connexions_.find(id);
            if (it == connexions_.end()) continue;
            if (it->second.phase == Phase::Corps) {
                requeteLue(it);
            } else {
                fermer(it);
            }
        }
    }

    void fermer(Iterateur it) {
        connexions_.erase(it);
        ctx_->ouvertes.fetch_sub(1);
    }

    std::shared_ptr<ContexteBoucles> ctx_;
    std::shared_ptr<Descripteur> ecoute_;
    std::shared_ptr<BoiteReponses> boite_;
    Descripteur epoll_;
    bool ecoute_active_ = false;
    Horloge::time_point reprise_ecoute_{};
    Horloge::time_point maintenant_ = Horloge::now();
    std::uint64_t prochain_id_ = 2;
    std::unordered_map<std::uint64_t, Connexion> connexions_;
};

}  // namespace

void executerBoucle(std::shared_ptr<ContexteBoucles> contexte, std::shared_ptr<Descripteur> ecoute) noexcept {
    try {
        Boucle boucle(std::move(contexte), std::move(ecoute));
        boucle.executer();
    } catch (...) {
        // Rien ne sort d'un fil ; les connexions de cette boucle sont fermées par les destructeurs.
    }
}

}  // namespace kaloma
