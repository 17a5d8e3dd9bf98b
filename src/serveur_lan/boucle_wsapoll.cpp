#include "boucle.h"

#include "contenu_noyau.h"
#include "limites.h"
#include "systeme_windows.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Boucle de Windows : WSAPoll sur l'écoute, une socket de réveil et les connexions qui attendent.
// Mêmes phases, délais et plafonds que la boucle epoll de Linux ; les octets partent par WSASend.

namespace kaloma {

namespace {

using Horloge = std::chrono::steady_clock;
using namespace std::chrono_literals;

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
    std::size_t envoye = 0;
    std::size_t total = 0;
    bool octets_en_trop = false;
    short attente = 0;  // événements attendus par WSAPoll ; 0 : seulement la fermeture par le client
    bool surveillee = false;
};

// Réveil : une socket UDP reliée à elle-même sur la boucle locale (WSAPoll n'attend que des sockets).
class Reveil {
public:
    bool ouvrir() {
        if (!demarrerWinsock()) return false;
        socket_ = Descripteur(versDescripteur(
            ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT)));
        if (!socket_.valide()) return false;
        const SOCKET s = versSocket(socket_.fd());
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int taille = sizeof adresse;
        if (::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
            ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0 ||
            ::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) {
            return false;
        }
        u_long non_bloquant = 1;
        return ::ioctlsocket(s, FIONBIO, &non_bloquant) == 0;
    }
    void sonner() const {
        const char un = 1;
        ::send(versSocket(socket_.fd()), &un, 1, 0);
    }
    void vider() const {
        char tampon[64];
        while (::recv(versSocket(socket_.fd()), tampon, sizeof tampon, 0) > 0) {
        }
    }
    int fd() const { return socket_.fd(); }

private:
    Descripteur socket_;
};

// Réponses rendues par les fils de calcul ; la boucle est réveillée par sa socket de réveil.
struct BoiteReponses {
    std::mutex verrou;
    std::vector<std::pair<std::uint64_t, std::optional<Reponse>>> pretes;
    Reveil reveil;

    void deposer(std::uint64_t id, std::optional<Reponse> reponse) {
        {
            std::lock_guard garde(verrou);
            pretes.emplace_back(id, std::move(reponse));
        }
        reveil.sonner();
    }
};

class Boucle {
public:
    Boucle(std::shared_ptr<ContexteBoucles> contexte, std::shared_ptr<Descripteur> ecoute)
        : ctx_(std::move(contexte)), ecoute_(std::move(ecoute)), boite_(std::make_shared<BoiteReponses>()) {}

    ~Boucle() { ctx_->ouvertes.fetch_sub(connexions_.size()); }

    void executer() {
        if (!boite_->reveil.ouvrir()) return;
        ecoute_active_ = true;
        auto dernier_balayage = Horloge::now();
        std::vector<WSAPOLLFD> sondes;
        std::vector<std::uint64_t> ids;
        while (ctx_->actif.load()) {
            preparer(sondes, ids);
            const int n = ::WSAPoll(sondes.data(), static_cast<ULONG>(sondes.size()),
                                    static_cast<INT>(ATTENTE_SANS_CONNEXION.count()));
            maintenant_ = Horloge::now();
            if (n > 0) {
                for (std::size_t i = 0; i < sondes.size(); ++i) {
                    if (sondes[i].revents != 0) traiterEvenement(ids[i], sondes[i].revents);
                }
            }
            if (maintenant_ - dernier_balayage >= 50ms) {
                balayer();
                dernier_balayage = maintenant_;
            }
            if (!ecoute_active_ && maintenant_ >= reprise_ecoute_ && ctx_->ouvertes.load() < ctx_->max_connexions) {
                ecoute_active_ = true;
            }
        }
        // Arrêt : les connexions encore ouvertes sont fermées, personne n'attend un client pour finir.
        ctx_->ouvertes.fetch_sub(connexions_.size());
        connexions_.clear();
    }

private:
    using Iterateur = std::unordered_map<std::uint64_t, Connexion>::iterator;
    static constexpr std::uint64_t ID_ECOUTE = 0;
    static constexpr std::uint64_t ID_REVEIL = 1;

    void preparer(std::vector<WSAPOLLFD>& sondes, std::vector<std::uint64_t>& ids) const {
        sondes.clear();
        ids.clear();
        sondes.push_back({versSocket(boite_->reveil.fd()), POLLRDNORM, 0});
        ids.push_back(ID_REVEIL);
        if (ecoute_active_) {
            sondes.push_back({versSocket(ecoute_->fd()), POLLRDNORM, 0});
            ids.push_back(ID_ECOUTE);
        }
        for (const auto& [id, c] : connexions_) {
            if (!c.surveillee) continue;
            sondes.push_back({versSocket(c.socket.fd()), c.attente, 0});
            ids.push_back(id);
        }
    }

    static void attendre(Connexion& c, short evenements) {
        c.attente = evenements;
        c.surveillee = true;
    }

    void traiterEvenement(std::uint64_t id, short evenements) {
        if (id == ID_ECOUTE) return accepter();
        if (id == ID_REVEIL) return recevoirReponses();
        const auto it = connexions_.find(id);
        if (it == connexions_.end()) return;
        Connexion& c = it->second;
        switch (c.phase) {
            case Phase::Tete:
            case Phase::Corps: return lire(it);
            case Phase::Ecriture: return ecrire(it);
            case Phase::Calcul:
                // Client parti pendant le calcul : la réponse sera jetée à son arrivée.
                if (evenements & (POLLHUP | POLLERR | POLLNVAL)) fermer(it);
                return;
        }
    }

    void accepter() {
        for (std::size_t k = 0; k < NB_ACCEPTATIONS_PAR_REVEIL; ++k) {
            if (ctx_->ouvertes.load() >= ctx_->max_connexions) {
                // Plafond atteint : les suivantes attendent dans la file du système.
                ecoute_active_ = false;
                reprise_ecoute_ = maintenant_;
                return;
            }
            std::string adresse;
            const int fd = accepterConnexionNonBloquante(ecoute_->fd(), &adresse);
            if (fd == -EAGAIN) return;
            if (fd < 0) {
                // Ressources épuisées ou autre erreur : pause avant de réessayer, sans boucler à vide.
                ecoute_active_ = false;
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
            // La requête est souvent déjà arrivée : lue et servie tout de suite.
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
            const int n = ::recv(versSocket(c.socket.fd()), morceau.data(), static_cast<int>(a_lire), 0);
            if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
                attendre(c, POLLRDNORM);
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
                // Plus rien à lire pendant le calcul ; seule la fermeture par le client est surveillée.
                attendre(c, 0);
                ctx_->pool.soumettre([boite = boite_, id = it->first, routeur = ctx_->routeur, requete = std::move(requete)] {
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
        boite_->reveil.vider();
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
        for (const auto& m : c.corps_reponse) morceaux.emplace_back(*m);
        for (;;) {
            const ssize_t n = envoyerDepuis(c.socket.fd(), morceaux, c.envoye);
            if (n < 0) return fermer(it);
            if (n == 0) {
                attendre(c, POLLWRNORM);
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
