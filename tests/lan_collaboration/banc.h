#pragma once
// Banc des tests de la collaboration : état partagé réel, serveur réel sur un port libre,
// dossier de données locales temporaire.

#include "client_http.h"
#include "commandes.h"
#include "etat_wifi.h"

#include <filesystem>

namespace kaloma::tests {

// Instantané de départ : comptes de chaque rôle, invitations de chaque statut, une table.
nlohmann::json instantaneDeBase();
std::optional<FichierTrouve> tableVide(std::string_view);

struct DossierTemporaire {
    std::filesystem::path chemin;
    DossierTemporaire();
    ~DossierTemporaire();
};

struct Banc {
    DossierTemporaire donnees;  // LOCALAPPDATA de ce test
    ObjetsPartages objets;
    std::uint16_t port = 0;

    explicit Banc(const nlohmann::json& instantane = instantaneDeBase(), bool demarrer = true);
    ~Banc() { objets.serveur_actif.store(false); }

    ReponseHttp get(const std::string& cible, const std::string& jeton = {}) const;
    ReponseHttp post(const std::string& cible, const nlohmann::json& corps, const std::string& jeton = {}) const;
    // Connexion réussie attendue ; rend le jeton.
    std::string connecter(const std::string& identifiant, const std::string& pin, const std::string& mdp = {}) const;
    nlohmann::json commande(IssueCommande issue) const;
    std::filesystem::path fichierEtat() const;

    // L'état lu ou modifié par le test, verrou tenu le temps de l'expression (ou du bloc).
    struct EtatVerrouille {
        std::unique_lock<std::mutex> verrou;
        EtatWifi* etat;
        EtatWifi* operator->() const { return etat; }
    };
    EtatVerrouille etat() { return {std::unique_lock(objets.verrou), &objets.etat}; }
};

}  // namespace kaloma::tests
