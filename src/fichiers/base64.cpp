/*
 * Converts between bytes and standard base64 text. Decoding shifts six bits at a time into an
 * accumulator and emits a byte whenever eight are available. Encoding packs three bytes into 24
 * bits and emits four alphabet characters, padding the final group.
 */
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
        // Whitespace anywhere is skipped. The first "=" ends decoding even if more characters
        // follow, and input without padding is accepted.
        if (estBlanc(c)) continue;
        if (c == '=') break;
        const int v = valeur(c);
        // Any other character aborts decoding, and no bytes are returned.
        if (v < 0) return {false, {}, ERREUR_BASE64};
        accumulateur = (accumulateur << 6) | static_cast<unsigned>(v);
        // The 16-bit mask stops the accumulator from growing without bound; at most 12 unconsumed
        // bits are ever needed.
        accumulateur &= 0xFFFFu;  // seuls les derniers bits servent
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // For example, "TWE" yields 'M' after the second character and 'a' after the third,
            // and its last 2 bits are dropped.
            resultat.octets.push_back(static_cast<char>((accumulateur >> bits) & 0xFF));
        }
    }
    resultat.ok = true;
    return resultat;
}

std::string encoderBase64(std::string_view octets) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string texte;
    texte.reserve((octets.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= octets.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(octets[i]) << 16) | (static_cast<unsigned char>(octets[i + 1]) << 8) |
                           static_cast<unsigned char>(octets[i + 2]);
        texte += ALPHABET[(n >> 18) & 63];
        texte += ALPHABET[(n >> 12) & 63];
        texte += ALPHABET[(n >> 6) & 63];
        texte += ALPHABET[n & 63];
    }
    const std::size_t reste = octets.size() - i;
    if (reste > 0) {
        // The one or two remaining bytes are zero-filled into 24 bits. One leftover byte gives two
        // characters and "==", and two give three characters and "=".
        unsigned n = static_cast<unsigned char>(octets[i]) << 16;
        if (reste == 2) n |= static_cast<unsigned char>(octets[i + 1]) << 8;
        texte += ALPHABET[(n >> 18) & 63];
        texte += ALPHABET[(n >> 12) & 63];
        texte += reste == 2 ? ALPHABET[(n >> 6) & 63] : '=';
        texte += '=';
    }
    return texte;
}

}  // namespace kaloma
