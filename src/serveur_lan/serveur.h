#pragma once
// Écoute du serveur local : choix du port, boucle d'acceptation, arrêt par le drapeau de marche.

#include "boucle.h"
#include "pool.h"
#include "routage.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kaloma {

// Adresse IPv4 à annoncer (sondes UDP qui n'envoient rien) ; "127.0.0.1" à défaut.
std::string trouverAdresseLocale();

// Premier et dernier port essayés pour un port demandé (0 : port par défaut) ; rien si aucun.
struct PlagePorts {
    std::uint32_t premier = 0;
    std::uint32_t dernier = 0;  // inclus ; plage vide si dernier < premier
};
PlagePorts plagePorts(std::uint16_t portDemande);

enum class IssueOuverture { Ouvert, DejaActif, Echec };
struct ResultatOuverture {
    IssueOuverture issue = IssueOuverture::Echec;
    std::string erreur;
};

class ServeurLan {
public:
    explicit ServeurLan(std::atomic<bool>& actif);
    ~ServeurLan();  // arrête les boucles et ferme leurs connexions, attend les fils
    ServeurLan(const ServeurLan&) = delete;
    ServeurLan& operator=(const ServeurLan&) = delete;

    // `publier(ip, port)` est appelé (l'appelant y prend le verrou de l'état) avant que le drapeau passe à vrai.
    ResultatOuverture ouvrirServeur(std::uint16_t portDemande, std::shared_ptr<const Aiguillage> routeur,
                                    const std::function<void(const std::string&, std::uint16_t)>& publier);
    // Écoute sur 127.0.0.1 et ce port exactement (aucun autre essayé) : la page de la fenêtre navigateur.
    ResultatOuverture ouvrirServeurLocal(std::uint16_t port, std::shared_ptr<const Aiguillage> routeur);

    // Attend la fin des boucles après un arrêt (leurs connexions sont alors fermées).
    void attendreFinBoucle();
    std::size_t nombreFilsService() const { return pool_.nombreFils() + boucles_.size(); }
    // Connexions ouvertes et plafond de la période de marche en cours (0 si jamais démarré).
    std::size_t connexionsOuvertes() const;
    std::size_t plafondConnexions() const;

private:
    // Appelé sous verrou_demarrage_, l'écoute ouverte et non bloquante.
    ResultatOuverture demarrerBoucles(Descripteur ecoute, std::shared_ptr<const Aiguillage> routeur);

    std::atomic<bool>& actif_;
    std::mutex verrou_demarrage_;  // deux démarrages simultanés n'ouvrent pas deux écoutes
    PoolCalcul pool_;
    std::vector<std::thread> boucles_;
    std::shared_ptr<ContexteBoucles> contexte_;
};

// Connexions simultanées permises avec cette limite de descripteurs, réserve du processus déduite.
std::size_t plafondConnexionsPour(std::size_t limite_descripteurs);

}  // namespace kaloma
