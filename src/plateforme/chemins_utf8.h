#pragma once
// Chemins et textes UTF-8 : sous Windows, le chemin natif est en UTF-16 et la conversion implicite
// depuis std::string passerait par la page de code ANSI (accents perdus). Ces deux fonctions passent
// toujours par UTF-8 ; sous Linux elles ne changent aucun octet.

#include <filesystem>
#include <string>
#include <string_view>

namespace kaloma {

inline std::filesystem::path cheminUtf8(std::string_view texte) {
    return std::filesystem::path(std::u8string(texte.begin(), texte.end()));
}

inline std::string texteUtf8(const std::filesystem::path& chemin) {
    const std::u8string u8 = chemin.u8string();
    return std::string(u8.begin(), u8.end());
}

}  // namespace kaloma
