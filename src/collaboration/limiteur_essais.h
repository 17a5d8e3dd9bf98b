#pragma once
// Ralentissement des essais de secrets (code d'invitation, PIN, mot de passe) venus du réseau local.
// Un essai retardé n'est jamais évalué : le point d'accès répond 429 sans regarder le secret.
// Mémoire bornée : chaque table garde au plus NB_MAX_ENTREES clés, la plus ancienne est oubliée d'abord.
// L'horloge est injectable : les tests avancent le temps au lieu d'attendre.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kaloma {

inline constexpr std::uint64_t MINUTE_MS = 60'000;
inline constexpr std::uint64_t FENETRE_ADRESSE_MS = 10 * MINUTE_MS;
inline constexpr std::size_t ECHECS_LIBRES_COMPTE = 5;
inline constexpr std::size_t ECHECS_MAX_ADRESSE = 20;
inline constexpr std::size_t CODES_FAUX_MAX_ADRESSE = 10;
inline constexpr std::size_t CODES_FAUX_MAX_PAR_MINUTE = 100;
inline constexpr std::uint64_t DELAI_INITIAL_MS = MINUTE_MS;
inline constexpr std::uint64_t DELAI_MAX_MS = 60 * MINUTE_MS;
inline constexpr std::size_t NB_MAX_ENTREES = 4096;

// Délais croissants : 1, 2, 4 … minutes, plafonnés à une heure.
std::uint64_t delaiCroissant(unsigned rang);
// « Trop d'essais. Réessayez dans <n> minute(s). », n arrondi à la minute supérieure (au moins 1).
std::string messageTropDEssais(std::uint64_t attente_ms);

class LimiteurEssais {
public:
    std::function<std::uint64_t()> horloge;

    LimiteurEssais();

    // Attente restante (ms) avant qu'un essai de connexion soit évalué ; rien si permis.
    std::optional<std::uint64_t> attenteConnexion(const std::string& adresse, const std::string& compte);
    void echecConnexion(const std::string& adresse, const std::string& compte);
    // Une connexion réussie remet le compteur du compte à zéro (pas celui de l'adresse).
    void succesConnexion(const std::string& compte);

    std::optional<std::uint64_t> attenteCode(const std::string& adresse);
    void echecCode(const std::string& adresse);

    std::size_t entreesComptes() const { return comptes_.size(); }
    std::size_t entreesAdresses() const { return adresses_.size(); }
    std::size_t entreesCodes() const { return codes_.size(); }

private:
    // Échecs récents d'une clé et blocage en cours.
    struct Suivi {
        std::deque<std::uint64_t> echecs;  // instants, dans la fenêtre (compte : tous depuis le dernier succès)
        unsigned blocages = 0;             // rang du prochain délai
        std::uint64_t bloque_jusqu_a = 0;
        std::uint64_t vu_le = 0;
    };
    using Table = std::map<std::string, Suivi>;

    Suivi& suivi(Table& table, const std::string& cle, std::uint64_t maintenant);
    static std::optional<std::uint64_t> attente(const Table& table, const std::string& cle, std::uint64_t maintenant);
    static void echecFenetre(Suivi& s, std::uint64_t maintenant, std::size_t seuil);

    Table comptes_;
    Table adresses_;
    Table codes_;
    std::deque<std::uint64_t> codes_faux_minute_;  // tous clients confondus
};

}  // namespace kaloma
