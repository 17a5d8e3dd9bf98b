#pragma once
#include <string>
#include <string_view>

namespace kaloma {

// "%XX" devient l'octet, "+" une espace ; le résultat est lu en UTF-8 (séquences invalides remplacées).
std::string decoderUrl(std::string_view texte);

}  // namespace kaloma
