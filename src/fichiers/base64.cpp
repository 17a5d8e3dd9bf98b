#include "base64.h"

namespace kaloma {

namespace {

int valeur(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool estBlanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

OctetsOuErreur decoderBase64(std::string_view texte) {
    OctetsOuErreur resultat;
    resultat.octets.reserve(texte.size() / 4 * 3 + 3);
    unsigned accumulateur = 0;
    int bits = 0;
    for (const char c : texte) {
        if (estBlanc(c)) continue;
        if (c == '=') break;
        const int v = valeur(c);
        if (v < 0) return {false, {}, ERREUR_BASE64};
        accumulateur = (accumulateur << 6) | static_cast<unsigned>(v);
        accumulateur &= 0xFFFFu;  // seuls les derniers bits servent
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            resultat.octets.push_back(static_cast<char>((accumulateur >> bits) & 0xFF));
        }
    }
    resultat.ok = true;
    return resultat;
}

}  // namespace kaloma
