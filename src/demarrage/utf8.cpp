/*
 * Repairs text into valid UTF-8. At each position the bytes are measured as one well-formed
 * sequence or rejected. Valid sequences are copied, and each rejected byte is replaced by the
 * replacement sequence.
 */
#include "utf8.h"

namespace kaloma {

namespace {

constexpr std::string_view remplacement = "\xEF\xBF\xBD";

// Longueur de la séquence valide qui commence en `i`, 0 si elle est invalide.
std::size_t longueurSequence(std::string_view s, std::size_t i) {
    const auto octet = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = octet(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char min2 = 0x80, max2 = 0xBF;
    // Lead bytes C0, C1 and F5 and above are refused. The narrowed second-byte ranges after E0,
    // ED, F0 and F4 exclude overlong forms, surrogates and code points above U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) { n = 3; min2 = 0xA0; }
    else if (c >= 0xE1 && c <= 0xEC) n = 3;
    else if (c == 0xED) { n = 3; max2 = 0x9F; }
    else if (c >= 0xEE && c <= 0xEF) n = 3;
    else if (c == 0xF0) { n = 4; min2 = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) { n = 4; max2 = 0x8F; }
    else return 0;
    // A sequence cut off by the end of input counts as invalid.
    if (i + n > s.size()) return 0;
    if (octet(i + 1) < min2 || octet(i + 1) > max2) return 0;
    for (std::size_t k = 2; k < n; ++k) {
        if (octet(i + k) < 0x80 || octet(i + k) > 0xBF) return 0;
    }
    return n;
}

}  // namespace

std::string remplacerUtf8Invalide(std::string_view octets) {
    std::string sortie;
    sortie.reserve(octets.size());
    std::size_t i = 0;
    while (i < octets.size()) {
        const std::size_t n = longueurSequence(octets, i);
        if (n == 0) {
            sortie += remplacement;
            // Only one byte is skipped per failure. For example, E2 82 followed by "A" gives two
            // replacements and then "A".
            ++i;
        } else {
            sortie.append(octets.substr(i, n));
            i += n;
        }
    }
    return sortie;
}

}  // namespace kaloma
