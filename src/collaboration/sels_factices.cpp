/*
 * Derives a dummy salt from a key and an identifier with a local SipHash-2-4. The first 16 bytes
 * of the key form two 64-bit halves. The identifier is hashed twice, suffixed first with '0' and
 * then with '1', to give 128 bits, so the same key and name always give the same 32 hex
 * characters.
 */
#include "sels_factices.h"

#include <array>
#include <cstdint>

namespace kaloma {

namespace {

// Left rotation; every call here passes a shift from 13 to 32.
constexpr std::uint64_t rotation(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// Little-endian read: p[0] becomes the lowest byte.
std::uint64_t lire64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// SipHash-2-4 : fonction pseudo-aléatoire à clé de 128 bits.
std::uint64_t sipHash(std::uint64_t k0, std::uint64_t k1, std::string_view message) {
    std::uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
    std::uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
    const auto tour = [&] {
        v0 += v1; v1 = rotation(v1, 13); v1 ^= v0; v0 = rotation(v0, 32);
        v2 += v3; v3 = rotation(v3, 16); v3 ^= v2;
        v0 += v3; v3 = rotation(v3, 21); v3 ^= v0;
        v2 += v1; v1 = rotation(v1, 17); v1 ^= v2; v2 = rotation(v2, 32);
    };
    const auto* octets = reinterpret_cast<const unsigned char*>(message.data());
    // Each whole 8-byte word is mixed in with two rounds.
    const std::size_t complets = message.size() / 8 * 8;
    for (std::size_t i = 0; i < complets; i += 8) {
        const std::uint64_t m = lire64(octets + i);
        v3 ^= m;
        tour();
        tour();
        v0 ^= m;
    }
    // The last word holds the length modulo 256 in its top byte and the 0 to 7 leftover bytes
    // below it; a 10-byte message puts 10 in byte 7 and bytes 8 and 9 in bytes 0 and 1.
    std::uint64_t dernier = static_cast<std::uint64_t>(message.size() & 0xFF) << 56;
    for (std::size_t i = complets; i < message.size(); ++i) dernier |= static_cast<std::uint64_t>(octets[i]) << (8 * (i - complets));
    v3 ^= dernier;
    tour();
    tour();
    v0 ^= dernier;
    v2 ^= 0xFF;
    // Four finalisation rounds follow the 0xFF mark on v2.
    for (int i = 0; i < 4; ++i) tour();
    return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace

std::string selFactice(std::string_view cle, std::string_view identifiant) {
    std::array<unsigned char, 16> k{};
    // A key shorter than 16 bytes is padded with zeros; bytes past 16 are not read.
    for (std::size_t i = 0; i < k.size() && i < cle.size(); ++i) k[i] = static_cast<unsigned char>(cle[i]);
    const std::uint64_t k0 = lire64(k.data()), k1 = lire64(k.data() + 8);
    constexpr char HEXA[] = "0123456789abcdef";
    std::string sel;
    for (const char moitie : {'0', '1'}) {
        std::uint64_t h = sipHash(k0, k1, std::string(identifiant) + moitie);
        // Nibbles are written lowest first, so each 64-bit half gives 16 characters in reversed
        // nibble order.
        for (int i = 0; i < 16; ++i, h >>= 4) sel.push_back(HEXA[h & 0x0F]);
    }
    return sel;
}

}  // namespace kaloma
