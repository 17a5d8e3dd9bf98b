/*
 * Unit tests for the two text helpers, with no fixture. kaloma::nettoyerNomDossier is given raw
 * names and a fallback. kaloma::decoderBase64 is given encoded text and checked for exact bytes or
 * for its single error message. A large round trip encodes 3000 bytes with a local standard base64
 * encoder and expects the decoder to restore them exactly.
 */
#include <gtest/gtest.h>

#include "base64.h"
#include "nettoyer_nom.h"

namespace {

// Characters outside a small safe ASCII set, such as separators, controls and backslashes, become
// "_". Each UTF-8 sequence, valid or a lone byte, gives a single "_". Spaces, then dots, are
// trimmed at both ends. A result that is empty or still contains ".." gives the fallback.
TEST(NettoyerNomDossier, CasDuTexte) {
    struct Cas {
        const char* texte;
        const char* attendu;
    };
    const Cas cas[] = {
        {"", "DEFAUT"},
        {"...", "DEFAUT"},
        {"a..b", "DEFAUT"},
        {"Mon Centre/Santé", "Mon Centre_Sant_"},
        {"../../x.pdf", "DEFAUT"},  // .._.._x.pdf → _.._x.pdf : contient encore ".."
        {".rapport.pdf.", "rapport.pdf"},
        {"KALOMA PTME", "KALOMA PTME"},
        {"  liste 2024.csv  ", "liste 2024.csv"},
        {" . a", " a"},  // les espaces sont retirés avant les points
        {"C:\\Users\\x", "C__Users_x"},
        {"a\tb\nc", "a_b_c"},
        {"été", "_t_"},          // un caractère accentué = un seul "_"
        {"日本", "__"},
        {"\xF0\x9F\x98\x80", "_"},  // emoji sur 4 octets
        {"a\xFF" "b", "a_b"},   // octet isolé invalide
        {"   ", "DEFAUT"},
        {"._.", "_"},
        {"x-y_z.tar.gz", "x-y_z.tar.gz"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(kaloma::nettoyerNomDossier(c.texte, "DEFAUT"), c.attendu);
    }
}

// The decoder skips space, tab, CR, LF and form feed, and stops at the first "=". Bits left over
// from an incomplete group are dropped. For example, "Q" gives 6 bits, which is less than a byte,
// so the output is empty, while "QU" gives 12 bits, which is one byte.
TEST(DecoderBase64, CasDuTexte) {
    struct Cas {
        const char* texte;
        std::string attendu;
    };
    const Cas cas[] = {
        {"QUJD", "ABC"},
        {"QUI=", "AB"},
        {"QUI=QUJD", "AB"},  // arrêt au premier "="
        {"QU", "A"},
        {"Q", ""},
        {"", ""},
        {"QU\nJD\r\n", "ABC"},
        {" Q U\tJ\fD ", "ABC"},
        {"AAEC/+8=", std::string("\x00\x01\x02\xff\xef", 5)},
        {"=QUJD", ""},
        {"QUJD=!!", "ABC"},  // tout est ignoré après "="
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        const auto r = kaloma::decoderBase64(c.texte);
        ASSERT_TRUE(r.ok) << r.erreur;
        EXPECT_EQ(r.octets, c.attendu);
    }
    // The URL-safe characters "-" and "_", the vertical tab and non-ASCII bytes are all rejected.
    for (const char* invalide : {"QU*D", "QU-D", "QU_D", "QUJD\v", "QUJ\xC3\xA9"}) {
        SCOPED_TRACE(invalide);
        const auto r = kaloma::decoderBase64(invalide);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.erreur, "Caractère base64 invalide");
    }
}

TEST(DecoderBase64, GrosContenuBinaireAllerRetour) {
    // Tous les octets, plusieurs fois : les bits doivent se recoller exactement.
    std::string brut;
    // Since 7 is odd, (i * 7) & 0xFF takes every byte value once in each run of 256 consecutive i,
    // so 3000 bytes cover all values more than eleven times.
    for (int i = 0; i < 3000; ++i) brut.push_back(static_cast<char>((i * 7) & 0xFF));
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encode;
    for (std::size_t i = 0; i < brut.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(brut[i]) << 16) |
                           (i + 1 < brut.size() ? static_cast<unsigned char>(brut[i + 1]) << 8 : 0) |
                           (i + 2 < brut.size() ? static_cast<unsigned char>(brut[i + 2]) : 0);
        encode += alphabet[(n >> 18) & 63];
        encode += alphabet[(n >> 12) & 63];
        encode += i + 1 < brut.size() ? alphabet[(n >> 6) & 63] : '=';
        encode += i + 2 < brut.size() ? alphabet[n & 63] : '=';
        // i advances by 3, so i % 57 == 54 holds for i = 54, 111, and so on: a CRLF after every 19
        // groups, that is every 76 encoded characters.
        if (i % 57 == 54) encode += "\r\n";
    }
    const auto r = kaloma::decoderBase64(encode);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.octets, brut);
}

}  // namespace
