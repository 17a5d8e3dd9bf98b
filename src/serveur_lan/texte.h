#pragma once
// Petits outils de texte ASCII partagés par le serveur et les points d'accès.

#include <string>
#include <string_view>

namespace kaloma {

bool estEspace(char c);
std::string_view rogner(std::string_view texte);
std::string minusculesAscii(std::string_view texte);

}  // namespace kaloma
