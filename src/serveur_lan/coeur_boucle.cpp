#include "coeur_boucle.h"

#include "limites.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

namespace kaloma {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t TAILLE_LECTURE_CORPS = 65536;
constexpr std::string_view FIN_TETE = "\r\n\r\n";
constexpr auto INTERVALLE_BALAYAGE = 50ms;

}  // namespace

void BoiteReponses::deposer(std::uint64_t id, std::optional<Reponse> reponse) {
    {
        std::lock_guard garde(verrou);
        pretes.emplace_back(id, std::move(reponse));
    }
    reveil.sonner();
}

CoeurBoucle::CoeurBoucle(std::shared_ptr<ContexteBoucles> contexte, std::shared_ptr<Descripteur> ecoute)
    : ctx_(std::move(contexte)), ecoute_(std::move(ecoute)), boite_(std::make_shared<BoiteReponses>()) {}

CoeurBoucle::~CoeurBoucle() { ctx_->ouvertes.fetch_sub(connexions_.size()); }

void CoeurBoucle::executer() {
    if (!boite_->reveil.ouvrir() || !preparer()) return;
    ecouter(true);
    std::vector<Evenement> prets;
    auto dernier_balayage = Horloge::now();
    while (ctx_->actif.load()) {
        prets.clear();
        attendre(ATTENTE_SANS_CONNEXION, prets);
        maintenant_ = Horloge::now();
        for (const auto& e : prets) traiterEvenement(e);
        if (maintenant_ - dernier_balayage >= INTERVALLE_BALAYAGE) {
            balayer();
            dernier_balayage = maintenant_;
        }
        if (!ecoute_active_ && maintenant_ >= reprise_ecoute_ && ctx_->ouvertes.load() < ctx_->max_connexions) ecouter(true);
    }
    // Arrêt : les connexions encore ouvertes sont fermées, personne n'attend un client pour finir.
    ctx_->ouvertes.fetch_sub(connexions_.size());
    connexions_.clear();
}

void CoeurBoucle::ecouter(bool oui) {
    if (oui == ecoute_active_) return;
    surveillerEcoute(oui);
    ecoute_active_ = oui;
}

void CoeurBoucle::attendreSur(Iterateur it, Attente attente) {
    Connexion& c = it->second;
    if (c.attente == attente) return;
    const Attente avant = c.attente;
    c.attente = attente;
    surveiller(it->first, c, avant);
}

void CoeurBoucle::traiterEvenement(const Evenement& e) {
    if (e.id == ID_ECOUTE) return accepter();
    if (e.id == ID_REVEIL) return recevoirReponses();
    const auto it = connexions_.find(e.id);
    if (it == connexions_.end()) return;
    switch (it->second.phase) {
        case Phase::Tete:
        case Phase::Corps: return lire(it);
        case Phase::Ecriture: return ecrire(it);
        case Phase::Calcul:
            // Client parti pendant le calcul : la réponse sera jetée à son arrivée.
            if (e.raccroche) fermer(it);
            return;
    }
}

void CoeurBoucle::accepter() {
    for (std::size_t k = 0; k < NB_ACCEPTATIONS_PAR_REVEIL; ++k) {
        if (ctx_->ouvertes.load() >= ctx_->max_connexions) {
            // Plafond atteint : les suivantes attendent dans la file du système, sans descripteur.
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
        // La requête est souvent déjà arrivée : lue et servie tout de suite, la connexion n'est
        // inscrite auprès du système que si elle doit attendre.
        lire(it);
    }
}

void CoeurBoucle::lire(Iterateur it) {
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
        const ssize_t n = lireSansAttendre(c.socket.fd(), morceau.data(), a_lire);
        if (n == LECTURE_A_ATTENDRE) return attendreSur(it, Attente::Lecture);
        if (n <= 0) {
            // Fin ou erreur : tête incomplète fermée sans réponse, corps court traité tel quel.
            if (c.phase == Phase::Tete) return fermer(it);
            return requeteLue(it);
        }
        const std::size_t avant = c.tampon.size();
        c.tampon.append(morceau.data(), static_cast<std::size_t>(n));
        if (c.phase != Phase::Tete) continue;
        if (!avancerTete(c, avant)) return fermer(it);
        if (c.phase == Phase::Tete) continue;
        // Tête complète : un refus sur les seuls en-têtes part avant la lecture du corps.
        if (auto refus = ctx_->routeur->refusAvantCorps(c.entete.requete, c.entete.longueur_corps)) {
            c.octets_en_trop = c.tampon.size() > c.entete.fin_entete || c.entete.longueur_corps > 0;
            std::string().swap(c.tampon);
            return commencerEcriture(it, std::move(*refus));
        }
    }
}

// Faux si la connexion doit être fermée sans réponse.
bool CoeurBoucle::avancerTete(Connexion& c, std::size_t avant) const {
    const std::size_t depart = avant >= FIN_TETE.size() - 1 ? avant - (FIN_TETE.size() - 1) : 0;
    if (std::string_view(c.tampon).find(FIN_TETE, depart) == std::string_view::npos) {
        return c.tampon.size() <= TAILLE_MAX_ENTETE;
    }
    c.entete = analyserEntete(c.tampon, ctx_->routeur->tailleMaxCorps());
    if (c.entete.issue != IssueEntete::Complete) return false;
    c.phase = Phase::Corps;
    return true;
}

void CoeurBoucle::requeteLue(Iterateur it) {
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
            // Plus rien à lire pendant le calcul ; seul le départ du client est surveillé.
            attendreSur(it, Attente::Fermeture);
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

void CoeurBoucle::recevoirReponses() {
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

void CoeurBoucle::commencerEcriture(Iterateur it, Reponse reponse) {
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

void CoeurBoucle::ecrire(Iterateur it) {
    Connexion& c = it->second;
    std::vector<std::string_view> morceaux;
    morceaux.reserve(c.corps_reponse.size() + 1);
    morceaux.emplace_back(c.tete_reponse);
    if (!c.noyau) {
        for (const auto& m : c.corps_reponse) morceaux.emplace_back(*m);
    }
    const std::size_t tete = c.tete_reponse.size();
    for (;;) {
        // Avec une copie du noyau : la tête d'abord (annonçant la suite), puis le corps par le noyau.
        const ssize_t n = c.noyau && c.envoye >= tete
                              ? envoyerFichierDepuis(c.socket.fd(), c.noyau->fd(), c.envoye - tete, c.total - c.envoye)
                              : envoyerDepuis(c.socket.fd(), morceaux, c.envoye, c.noyau != nullptr);
        if (n < 0) return fermer(it);
        if (n == 0) return attendreSur(it, Attente::Ecriture);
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
void CoeurBoucle::balayer() {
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

void CoeurBoucle::fermer(Iterateur it) {
    connexions_.erase(it);
    ctx_->ouvertes.fetch_sub(1);
}

void executerBoucle(std::shared_ptr<ContexteBoucles> contexte, std::shared_ptr<Descripteur> ecoute) noexcept {
    try {
        const auto boucle = creerBoucle(std::move(contexte), std::move(ecoute));
        boucle->executer();
    } catch (...) {
        // Rien ne sort d'un fil ; les connexions de cette boucle sont fermées par les destructeurs.
    }
}

}  // namespace kaloma
