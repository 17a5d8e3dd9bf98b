/*
 * ASCII text helpers. estEspace matches the six C whitespace characters, rogner trims them from
 * both ends by narrowing the view without copying, and minusculesAscii lowercases only A to Z,
 * leaving every other byte unchanged.
 */
#include "texte.h"

namespace kaloma {

bool estEspace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view rogner(std::string_view texte) {
    while (!texte.empty() && estEspace(texte.front())) texte.remove_prefix(1);
    while (!texte.empty() && estEspace(texte.back())) texte.remove_suffix(1);
    return texte;
}

std::string minusculesAscii(std::string_view texte) {
    std::string sortie(texte);
    for (char& c : sortie) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return sortie;
}

}  // namespace kaloma
