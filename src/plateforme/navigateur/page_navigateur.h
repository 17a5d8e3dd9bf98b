#pragma once
// Serveur de la page de la fenêtre navigateur : le client embarqué et le pont des commandes, sur 127.0.0.1.
//
// Routes (toutes refusées en 403 si l'en-tête Host n'est pas exactement "127.0.0.1:<port>") :
//   GET  /__kaloma/pont.js     script qui place window.__KALOMA_INVOKE__ dans la page (servi ici seulement)
//   POST /__kaloma/session     {"ticket"} → {"jeton"} : le ticket de l'adresse, bon une fois et 60 s ; Origin exigée
//   POST /__kaloma/commande    {"commande", "arguments"} → réponse de la console ; jeton + Origin exigés
//   POST /__kaloma/presence    {"page", "etat": "ouverte"|"fermee"} ; jeton + Origin exigés
//   GET  le reste              fichiers du client embarqué ; la page reçoit le script du pont
// Jamais les routes du partage sur le réseau local.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "registre_commandes.h"
#include "routage.h"

namespace kaloma {

inline constexpr std::string_view CHEMIN_PONT_SCRIPT = "/__kaloma/pont.js";
inline constexpr std::string_view CHEMIN_PONT_COMMANDE = "/__kaloma/commande";
inline constexpr std::string_view CHEMIN_PONT_PRESENCE = "/__kaloma/presence";
inline constexpr std::string_view CHEMIN_PONT_SESSION = "/__kaloma/session";
inline constexpr std::string_view ENTETE_JETON = "X-Kaloma-Jeton";
// Un document enregistré passe en base64 dans le corps : bien plus que le plafond du réseau local.
inline constexpr std::uint64_t TAILLE_MAX_CORPS_PONT = 64ull * 1024 * 1024;
// L'adresse du navigateur (ligne de commande, historique) ne porte qu'un ticket : échangé une fois contre le
// jeton de la session, il ne vaut plus rien ensuite, ni passé ce délai.
inline constexpr std::chrono::seconds DUREE_TICKET_PAGE{60};
inline constexpr std::uint64_t TAILLE_MAX_CORPS_SESSION = 1024;

// Pages ouvertes de l'origine et fin de la fenêtre, décidée par la présence des pages : plus aucune page après
// le délai de grâce (un rechargement revient aussitôt), ou un arrêt demandé. Le processus lancé peut finir tôt
// en confiant l'adresse à un navigateur déjà ouvert sur le profil (code 24) : sa fin ne compte que si aucune
// page n'est arrivée dans le délai d'attente qui suit.
class SuiviPages {
public:
    enum class Fin { NavigateurTermine, PagesFermees, ArretDemande };

    explicit SuiviPages(std::chrono::milliseconds grace,
                        std::chrono::milliseconds attente_page = std::chrono::seconds(30))
        : grace_(grace), attente_page_(attente_page) {}

    void pageOuverte(const std::string& page);
    void pageFermee(const std::string& page);
    void navigateurTermine();
    void arreter();
    // Bloque jusqu'à la fin.
    Fin attendreFin();
    // La fin si elle est déjà atteinte, sans attendre.
    std::optional<Fin> finAtteinte();

private:
    std::optional<Fin> finSousVerrou(std::chrono::steady_clock::time_point maintenant) const;

    const std::chrono::milliseconds grace_;
    const std::chrono::milliseconds attente_page_;
    std::mutex verrou_;
    std::condition_variable signal_;
    std::set<std::string> pages_;
    bool page_vue_ = false;
    bool fermeture_en_cours_ = false;
    std::chrono::steady_clock::time_point echeance_;
    bool navigateur_termine_ = false;
    std::chrono::steady_clock::time_point echeance_page_;
    bool arret_ = false;
};

class RouteurPage : public Aiguillage {
public:
    using Horloge = std::function<std::chrono::steady_clock::time_point()>;

    // `ticket` : celui de l'adresse donnée au navigateur, échangé une seule fois contre `jeton`.
    RouteurPage(const RegistreCommandes& registre, std::uint16_t port, std::string ticket, std::string jeton,
                SuiviPages& suivi, Horloge horloge = std::chrono::steady_clock::now);

    bool surFilDeCalcul(const Requete& requete) const override;
    void traiter(const Requete& requete, const Repondre& repondre) const override;
    std::uint64_t tailleMaxCorps() const override { return TAILLE_MAX_CORPS_PONT; }
    // Host, Origin et jeton sont vérifiés sur la tête seule : un corps refusé n'est jamais lu.
    std::optional<Reponse> refusAvantCorps(const Requete& requete, std::uint64_t longueur_corps) const override;

    // Un nouveau ticket pour une adresse relancée (second lancement sans fenêtre à ramener) : l'ancien, déjà
    // servi, ouvrirait une page sans pont.
    void renouvelerTicket(std::string ticket) const;

    // Vide si la requête vient bien de la page (jeton, Host, Origin) ; sinon la raison du refus.
    std::string refusPont(const Requete& requete) const;

private:
    Reponse servirFichier(std::string_view chemin) const;
    Reponse echangerTicket(const Requete& requete) const;
    std::string refusOrigine(const Requete& requete) const;

    const RegistreCommandes& registre_;
    const std::string hote_;     // "127.0.0.1:<port>"
    const std::string origine_;  // "http://127.0.0.1:<port>"
    const std::string jeton_;
    SuiviPages& suivi_;
    const Horloge horloge_;
    mutable std::mutex verrou_ticket_;
    mutable std::chrono::steady_clock::time_point ticket_emis_;
    mutable std::string ticket_;  // vidé à son premier usage
    // Une commande à la fois, dans l'ordre d'arrivée, comme dans la fenêtre WebKitGTK et la console.
    mutable std::mutex verrou_commandes_;
    mutable std::mutex verrou_page_;
    mutable Morceau page_;  // la page avec le script du pont, préparée à la première demande
};

// La page avec le script du pont en tête (avant tout autre script).
std::string ajouterScriptPont(std::string_view page);

}  // namespace kaloma
