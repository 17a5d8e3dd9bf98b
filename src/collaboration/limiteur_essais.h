#pragma once
// Ralentissement des essais de secrets (code d'invitation, PIN, mot de passe) venus du réseau local.
// Un essai retardé n'est jamais évalué : le point d'accès répond 429 sans regarder le secret.
//
// Connexion : une adresse n'a que 5 essais faux par compte en 10 minutes (puis elle attend) et 20 tous comptes
// confondus ; au-delà de 50 essais faux sur un compte en 10 minutes, toutes adresses confondues, le compte
// attend pour tout le monde et le panneau du propriétaire le montre (il peut lever l'attente).
// Ce qu'on ne peut ni vider ni retourner contre l'utilisatrice :
// - les compteurs des comptes qui existent ne sont jamais oubliés ; les noms inconnus partagent 64 cases
//   (inventer des milliers de noms ne fait pas de place) ;
// - des échecs venus d'autres adresses ne bloquent pas la bonne adresse avant le total du compte.
// Invitations : seule l'adresse qui se trompe attend ; sous une pluie de codes faux (tous clients), chaque
// code faux fait attendre son adresse aussitôt, mais le bon code d'une autre adresse passe toujours.
// L'horloge est injectable : les tests avancent le temps au lieu d'attendre.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kaloma {

inline constexpr std::uint64_t MINUTE_MS = 60'000;
inline constexpr std::uint64_t FENETRE_ADRESSE_MS = 10 * MINUTE_MS;
inline constexpr std::size_t ECHECS_MAX_ADRESSE_COMPTE = 5;
inline constexpr std::size_t ECHECS_MAX_COMPTE = 50;
inline constexpr std::size_t ECHECS_MAX_ADRESSE = 20;
inline constexpr std::size_t CODES_FAUX_MAX_ADRESSE = 10;
inline constexpr std::size_t CODES_FAUX_MAX_PAR_MINUTE = 100;
inline constexpr std::uint64_t DELAI_INITIAL_MS = MINUTE_MS;
inline constexpr std::uint64_t DELAI_MAX_MS = 60 * MINUTE_MS;
inline constexpr std::size_t NB_MAX_ENTREES = 4096;
// Cases partagées par les noms qui ne sont pas des comptes.
inline constexpr std::size_t NB_CASES_NOMS_INCONNUS = 64;

// Délais croissants : 1, 2, 4 … minutes, plafonnés à une heure.
std::uint64_t delaiCroissant(unsigned rang);
// « Trop d'essais. Réessayez dans <n> minute(s). », n arrondi à la minute supérieure (au moins 1).
std::string messageTropDEssais(std::uint64_t attente_ms);

// Compte retenu pour tout le monde (affiché au propriétaire).
struct CompteRetenu {
    std::string identifiant;
    std::uint64_t attente_ms = 0;
};

class LimiteurEssais {
public:
    std::function<std::uint64_t()> horloge;

    LimiteurEssais();

    // `compte_existe` : le nom est celui d'un compte (son compteur est gardé à part, jamais oublié).
    // Attente restante (ms) avant qu'un essai de connexion soit évalué ; rien si permis.
    std::optional<std::uint64_t> attenteConnexion(const std::string& adresse, const std::string& compte, bool compte_existe);
    void echecConnexion(const std::string& adresse, const std::string& compte, bool compte_existe);
    // Une connexion réussie efface les échecs de cette adresse sur ce compte (pas ceux des autres adresses).
    void succesConnexion(const std::string& adresse, const std::string& compte);

    // Comptes qui attendent pour tout le monde, et levée de cette attente par le propriétaire.
    std::vector<CompteRetenu> comptesRetenus() const;
    bool leverCompte(const std::string& compte);

    std::optional<std::uint64_t> attenteCode(const std::string& adresse);
    void echecCode(const std::string& adresse);

    std::size_t entreesComptes() const { return comptes_.size(); }
    std::size_t entreesAdresses() const { return adresses_.size(); }
    std::size_t entreesPaires() const { return paires_.size(); }
    std::size_t entreesCodes() const { return codes_.size(); }

private:
    // Échecs récents d'une clé et blocage en cours.
    struct Suivi {
        std::deque<std::uint64_t> echecs;  // instants, dans la fenêtre de 10 minutes
        unsigned blocages = 0;             // rang du prochain délai
        std::uint64_t bloque_jusqu_a = 0;
        std::uint64_t vu_le = 0;
    };
    using Table = std::map<std::string, Suivi>;

    std::string cleCompte(const std::string& compte, bool compte_existe) const;
    Suivi& suivi(Table& table, const std::string& cle, std::uint64_t maintenant);
    static std::optional<std::uint64_t> attente(const Table& table, const std::string& cle, std::uint64_t maintenant);
    static void oublierAnciens(Suivi& s, std::uint64_t maintenant);
    // Fenêtre glissante : au seuil, la clé attend que le plus ancien échec sorte de la fenêtre.
    static void echecGlissant(Suivi& s, std::uint64_t maintenant, std::size_t seuil);
    // Au seuil, délais croissants.
    static void echecCroissant(Suivi& s, std::uint64_t maintenant, std::size_t seuil);

    std::string sel_cases_;  // tiré au démarrage : qui invente un nom ne sait pas dans quelle case il tombe
    Table comptes_;   // jamais oubliés : comptes et cases des noms inconnus (nombre borné)
    Table paires_;    // adresse + compte
    Table adresses_;
    Table codes_;
    std::deque<std::uint64_t> codes_faux_minute_;  // tous clients confondus
};

}  // namespace kaloma
