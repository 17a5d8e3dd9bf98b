#pragma once
// Écoute du serveur local : choix du port, boucle d'acceptation, arrêt par le drapeau de marche.

#include "pool.h"
#include "routage.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
    ~ServeurLan();  // arrête la boucle, attend les fils
    ServeurLan(const ServeurLan&) = delete;
    ServeurLan& operator=(const ServeurLan&) = delete;

    // `publier(ip, port)` est appelé (l'appelant y prend le verrou de l'état) avant que le drapeau passe à vrai.
    ResultatOuverture ouvrirServeur(std::uint16_t portDemande, std::shared_ptr<const Routeur> routeur,
                                    const std::function<void(const std::string&, std::uint16_t)>& publier);

    // Pour les tests : attend la fin de la boucle d'acceptation après un arrêt.
    void attendreFinBoucle();
    std::size_t nombreFilsService() const { return pool_.nombreFils(); }

private:
    void boucleAcceptation(Descripteur ecoute, std::shared_ptr<const Routeur> routeur);

    std::atomic<bool>& actif_;
    std::mutex verrou_demarrage_;  // deux démarrages simultanés n'ouvrent pas deux écoutes
    std::thread fil_acceptation_;
    PoolConnexions pool_;
};

}  // namespace kaloma
