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
// Au-delà, un texte reçu est traité comme un JSON invalide : les copies et sérialisations qui suivent
// sont récursives et la pile d'un fil ne supporte pas une imbrication sans borne.
inline constexpr std::size_t PROFONDEUR_MAX_JSON = 256;

// Analyse sans exception, imbrication bornée ; rien si le texte est invalide ou trop profond
// (`erreur`, s'il est donné, reçoit alors la raison).
std::optional<nlohmann::json> analyserJson(std::string_view texte, std::string* erreur = nullptr);

// Texte JSON compact ; une chaîne invalide en UTF-8 est réparée au lieu de lever.
std::string versTexteJson(const nlohmann::json& valeur);

}  // namespace kaloma
