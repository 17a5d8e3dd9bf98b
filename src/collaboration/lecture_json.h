#pragma once
// Lecture tolérante des membres JSON : un membre absent ou d'un autre type prend sa valeur par défaut.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kaloma {

// Pointeur vers le texte du membre, ou nul s'il n'est pas une chaîne JSON.
const std::string* membreTexte(const nlohmann::json& objet, std::string_view cle);
std::string texteOuDefaut(const nlohmann::json& objet, std::string_view cle, std::string_view defaut = {});
// Seule la valeur JSON true compte.
bool estVrai(const nlohmann::json& objet, std::string_view cle);
std::optional<std::uint64_t> entierNonSigne(const nlohmann::json& valeur);
std::optional<std::uint64_t> membreEntierNonSigne(const nlohmann::json& objet, std::string_view cle);
// Texte JSON compact ; une chaîne invalide en UTF-8 est réparée au lieu de lever.
std::string versTexteJson(const nlohmann::json& valeur);

}  // namespace kaloma
