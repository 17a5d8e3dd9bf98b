#pragma once
#include <string>
#include <string_view>

namespace kaloma {

inline constexpr const char* ERREUR_BASE64 = "Caractère base64 invalide";

struct OctetsOuErreur {
    bool ok = false;
    std::string octets;
    std::string erreur;
};

// Alphabet standard ; blancs ignorés ; arrêt au premier "=" ; bits restants ignorés.
OctetsOuErreur decoderBase64(std::string_view texte);

// Alphabet standard, avec bourrage "=".
std::string encoderBase64(std::string_view octets);

}  // namespace kaloma
