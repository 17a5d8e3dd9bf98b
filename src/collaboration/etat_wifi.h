#pragma once
// État de la collaboration sur le réseau local et objets partagés de l'hôte.
// Règle de verrouillage : toute commande et toute requête d'API tient `verrou` pendant tout son travail ;
// une réponse d'API est construite sous le verrou et écrite après (les morceaux partagés ne changent plus).
// Le drapeau de marche se lit et s'écrit sans le verrou.

#include "ecriture_differee.h"
#include "limiteur_essais.h"
#include "serveur.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kaloma {

using Json = nlohmann::json;

struct EtatWifi {
    std::string app_nom = "KALOMA";
    std::string app_version = "1.2.0";
    std::string identifiant_paquet = "com.kaloma.app";
    std::vector<Json> comptes;
    std::vector<Json> invitations;
    std::vector<Json> tombstones;
    std::vector<Json> sessions;   // SessionWifi
    std::vector<Json> mutations;  // MutationWifi, la plus ancienne d'abord
    std::vector<std::string> applied_op_uuids;
    std::string ip = "127.0.0.1";
    Json structure = Json::object();
    std::map<std::string, Json> tables;
    std::uint64_t revision = 1;
    std::uint16_t port = 47820;
    bool comptes_modifies = false;
    bool invitations_modifiees = false;
    // Noms des tables du dernier instantané poussé : les seules que les collaborateurs peuvent modifier.
    std::set<std::string> tables_partagees;
    bool fichier_etat_lu = false;
    // Jamais enregistrés : essais de secrets récents, et clé des sels factices (tirée au premier besoin).
    LimiteurEssais limiteur;
    std::string cle_sels_factices;
    // Écriture du fichier d'état, au plus une fois par seconde ; vidée à la destruction de l'état.
    std::shared_ptr<EcritureDifferee> ecriture = std::make_shared<EcritureDifferee>();
};

// Textes JSON des tables et des marqueurs, gardés tant que la révision ne change pas
// (la révision change chaque fois que les données servies changent).
struct CacheInstantane {
    bool valide = false;
    std::uint64_t revision = 0;
    std::shared_ptr<const std::string> tables;
    std::shared_ptr<const std::string> tombstones;
};

struct ObjetsPartages {
    std::atomic<bool> serveur_actif{false};
    std::mutex verrou;
    EtatWifi etat;
    CacheInstantane cache_instantane;  // gardé par `verrou`
    // Détruit en premier : la boucle et les fils de service s'arrêtent avant l'état.
    ServeurLan serveur{serveur_actif};
};

class RegistreCommandes;
// Enregistre les six commandes de la collaboration.
void enregistrerCommandesCollaboration(RegistreCommandes& registre, ObjetsPartages& objets, FonctionRecherche chercher);

}  // namespace kaloma
