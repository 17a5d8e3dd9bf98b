#pragma once
// Une réponse HTTP entière : statut, type et corps en morceaux partagés (un fichier embarqué
// ou un morceau d'instantané en cache s'envoie sans copie).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kaloma {

class ContenuNoyau;

inline constexpr std::string_view TYPE_JSON = "application/json; charset=utf-8";
inline constexpr std::string_view TYPE_TEXTE = "text/plain";
inline constexpr std::string_view TYPE_HTML = "text/html; charset=utf-8";

using Morceau = std::shared_ptr<const std::string>;

struct Reponse {
    std::uint16_t statut = 200;
    std::string type;
    std::vector<Morceau> corps;
    // Quand présent : le même corps (un seul morceau), que la boucle fait envoyer par le noyau.
    std::shared_ptr<const ContenuNoyau> noyau;

    static Reponse texte(std::uint16_t statut, std::string_view type, std::string corps);
    std::size_t tailleCorps() const;
    std::string corpsEntier() const;  // pour les tests
};

using Repondre = std::function<void(const Reponse&)>;

std::string_view raisonStatut(std::uint16_t statut);
// Ligne de statut et en-têtes, terminés par la ligne vide.
std::string construireTete(std::uint16_t statut, std::string_view type, std::size_t taille_corps);

// Écrit la réponse entière sur la connexion ; les erreurs d'écriture sont ignorées.
void ecrireReponse(int connexion, std::uint16_t statut, std::string_view typeContenu, const std::vector<Morceau>& corps);

}  // namespace kaloma
