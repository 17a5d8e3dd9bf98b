#include "nettoyer_nom.h"

namespace kaloma {

namespace {

bool estAutorise(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '-' || c == '.';
}

// Nombre d'octets du caractère UTF-8 qui commence par `c` (1 pour un octet isolé invalide).
std::size_t longueurCaractere(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3;
    else if (c >= 0xF0 && c <= 0xF4) n = 4;
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

}  // namespace

std::string nettoyerNomDossier(std::string_view texte, std::string_view defaut) {
    // 1. Un caractère interdit (une lettre accentuée compte pour un seul caractère) devient "_".
    std::string nom;
    for (std::size_t i = 0; i < texte.size();) {
        const auto c = static_cast<unsigned char>(texte[i]);
        if (estAutorise(c)) {
            nom.push_back(static_cast<char>(c));
            ++i;
        } else {
            nom.push_back('_');
            i += longueurCaractere(texte, i);
        }
    }
    // 2. Espaces en tête et en fin (seule espace restante après l'étape 1).
    const auto debut = nom.find_first_not_of(' ');
    nom = debut == std::string::npos ? std::string() : nom.substr(debut, nom.find_last_not_of(' ') - debut + 1);
    // 3. Points en tête et en fin.
    const auto premier = nom.find_first_not_of('.');
    nom = premier == std::string::npos ? std::string() : nom.substr(premier, nom.find_last_not_of('.') - premier + 1);
    // 4. Vide ou contenant ".." : le nom par défaut.
    if (nom.empty() || nom.find("..") != std::string::npos) return std::string(defaut);
    return nom;
}

}  // namespace kaloma
