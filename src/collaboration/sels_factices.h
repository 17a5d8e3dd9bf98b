#pragma once
// Sel factice pour un identifiant qui ne peut pas se connecter (inconnu, révoqué, propriétaire) :
// stable pour un même nom et une même clé, indiscernable d'un vrai sel sans la clé.

#include <string>
#include <string_view>

namespace kaloma {

// 32 caractères hexadécimaux minuscules ; `cle` : au moins 16 octets (au-delà ignorés).
std::string selFactice(std::string_view cle, std::string_view identifiant);

}  // namespace kaloma
