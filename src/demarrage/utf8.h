#pragma once
#include <string>
#include <string_view>

namespace kaloma {

// Rend une chaîne UTF-8 valide : chaque séquence invalide devient U+FFFD.
std::string remplacerUtf8Invalide(std::string_view octets);

}  // namespace kaloma
