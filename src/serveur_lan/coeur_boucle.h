#pragma once
// Cœur d'une boucle de connexions, le même pour tous les systèmes : phases d'une connexion, lecture et limites
// de la requête, passage à l'aiguillage et aux fils de calcul, écriture de la réponse, délais et plafond.
// Chaque système n'ajoute que son mécanisme d'attente (epoll, WSAPoll) : un correctif ici vaut pour tous.

#include "boucle.h"
#include "contenu_noyau.h"
#include "requete.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kaloma {

// Ce qu'une connexion attend du système. Aucune : pas encore inscrite auprès du mécanisme d'attente ;
// Fermeture : plus rien à lire ni à écrire, seul le départ du client compte.
enum class Attente { Aucune, Fermeture, Lecture, Ecriture };

// Réponses rendues par les fils de calcul ; la boucle est réveillée par son réveil.
struct BoiteReponses {
    std::mutex verrou;
    std::vector<std::pair<std::uint64_t, std::optional<Reponse>>> pretes;
    Reveil reveil;

    void deposer(std::uint64_t id, std::optional<Reponse> reponse);
};

class CoeurBoucle {
public:
    using Horloge = std::chrono::steady_clock;

    // Identifiants réservés de l'écoute et du réveil ; les connexions suivent.
    static constexpr std::uint64_t ID_ECOUTE = 0;
    static constexpr std::uint64_t ID_REVEIL = 1;

    enum class Phase { Tete, Corps, Calcul, Ecriture };

    struct Connexion {
        Descripteur socket;
        Phase phase = Phase::Tete;
        Attente attente = Attente::Aucune;
        Horloge::time_point echeance;
        std::string tampon;
        std::string adresse_client;
        EnteteAnalysee entete;
        std::string tete_reponse;
        std::vector<Morceau> corps_reponse;
        std::shared_ptr<const ContenuNoyau> noyau;  // corps envoyé par le noyau après la tête
        std::size_t envoye = 0;
        std::size_t total = 0;
        bool octets_en_trop = false;
    };
    using Connexions = std::unordered_map<std::uint64_t, Connexion>;

    // Source prête au retour de l'attente ; `raccroche` : fermeture ou erreur signalée par le système.
    struct Evenement {
        std::uint64_t id;
        bool raccroche;
    };

    CoeurBoucle(std::shared_ptr<ContexteBoucles> contexte, std::shared_ptr<Descripteur> ecoute);
    virtual ~CoeurBoucle();
    CoeurBoucle(const CoeurBoucle&) = delete;
    CoeurBoucle& operator=(const CoeurBoucle&) = delete;

    // Tourne tant que le drapeau de marche est vrai, puis ferme toutes ses connexions.
    void executer();

protected:
    // Mécanisme d'attente du système. Faux si la boucle ne peut pas tourner.
    virtual bool preparer() = 0;
    // Attend au plus `delai` et range dans `prets` les sources prêtes (réveil, écoute, connexions).
    virtual void attendre(std::chrono::milliseconds delai, std::vector<Evenement>& prets) = 0;
    // La connexion attend désormais `c.attente` au lieu de `avant` ; appelé seulement quand cela change.
    virtual void surveiller(std::uint64_t id, const Connexion& c, Attente avant) = 0;
    // L'écoute est prise en compte ou non ; appelé seulement quand cela change.
    virtual void surveillerEcoute(bool oui) = 0;

    bool ecouteActive() const { return ecoute_active_; }
    const Descripteur& ecoute() const { return *ecoute_; }
    const Reveil& reveil() const { return boite_->reveil; }
    const Connexions& connexions() const { return connexions_; }

private:
    using Iterateur = Connexions::iterator;

    void traiterEvenement(const Evenement& e);
    void ecouter(bool oui);
    void attendreSur(Iterateur it, Attente attente);
    void accepter();
    void lire(Iterateur it);
    bool avancerTete(Connexion& c, std::size_t avant) const;
    void requeteLue(Iterateur it);
    void recevoirReponses();
    void commencerEcriture(Iterateur it, Reponse reponse);
    void ecrire(Iterateur it);
    void balayer();
    void fermer(Iterateur it);

    std::shared_ptr<ContexteBoucles> ctx_;
    std::shared_ptr<Descripteur> ecoute_;
    std::shared_ptr<BoiteReponses> boite_;
    bool ecoute_active_ = false;
    Horloge::time_point reprise_ecoute_{};
    Horloge::time_point maintenant_ = Horloge::now();
    std::uint64_t prochain_id_ = 2;
    Connexions connexions_;
};

// Fournie par le fichier de la boucle du système.
std::unique_ptr<CoeurBoucle> creerBoucle(std::shared_ptr<ContexteBoucles> contexte, std::shared_ptr<Descripteur> ecoute);

}  // namespace kaloma
