#include "chemin_long.h"

namespace kaloma {

std::wstring cheminLong(const std::filesystem::path& chemin) {
    std::wstring texte = chemin.wstring();
    for (auto& c : texte) {
        if (c == L'/') c = L'\\';  // le préfixe désactive la conversion des "/"
    }
    if (texte.starts_with(L"\\\\?\\")) return texte;
    if (texte.size() >= 3 && texte[1] == L':' && texte[2] == L'\\') return L"\\\\?\\" + texte;
    if (texte.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + texte.substr(2);
    return texte;  // relatif : laissé à la règle ordinaire
}

}  // namespace kaloma
