#include "lecture_json.h"

namespace kaloma {

const std::string* membreTexte(const nlohmann::json& objet, std::string_view cle) {
    if (!objet.is_object()) return nullptr;
    const auto it = objet.find(cle);
    if (it == objet.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

std::string texteOuDefaut(const nlohmann::json& objet, std::string_view cle, std::string_view defaut) {
    const std::string* texte = membreTexte(objet, cle);
    return texte ? *texte : std::string(defaut);
}

bool estVrai(const nlohmann::json& objet, std::string_view cle) {
    if (!objet.is_object()) return false;
    const auto it = objet.find(cle);
    return it != objet.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::uint64_t> entierNonSigne(const nlohmann::json& valeur) {
    if (valeur.is_number_unsigned()) return valeur.get<std::uint64_t>();
    // Un entier construit en C++ à partir d'un int signé positif reste un entier non signé en JSON.
    if (valeur.is_number_integer() && valeur.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(valeur.get<std::int64_t>());
    return std::nullopt;
}

std::optional<std::uint64_t> membreEntierNonSigne(const nlohmann::json& objet, std::string_view cle) {
    if (!objet.is_object()) return std::nullopt;
    const auto it = objet.find(cle);
    if (it == objet.end()) return std::nullopt;
    return entierNonSigne(*it);
}

std::string versTexteJson(const nlohmann::json& valeur) {
    return valeur.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kaloma
