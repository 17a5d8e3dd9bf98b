/*
 * Decodes a URL component: each valid %XX becomes its byte, + becomes a space, and a malformed
 * escape is kept literally. The result then passes through remplacerUtf8Invalide.
 */
#include "url.h"

#include "utf8.h"

namespace kaloma {

namespace {

int valeurHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string decoderUrl(std::string_view texte) {
    std::string octets;
    octets.reserve(texte.size());
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        // Two characters must follow %, so a trailing "%4" stays literal. Example: "%41" gives 4 ×
        // 16 + 1 = 65, the byte 'A'.
        if (c == '%' && i + 2 < texte.size()) {
            const int fort = valeurHexa(texte[i + 1]);
            const int faible = valeurHexa(texte[i + 2]);
            if (fort >= 0 && faible >= 0) {
                octets.push_back(static_cast<char>(fort * 16 + faible));
                i += 2;
                continue;
            }
        }
        octets.push_back(c == '+' ? ' ' : c);
    }
    return remplacerUtf8Invalide(octets);
}

}  // namespace kaloma
