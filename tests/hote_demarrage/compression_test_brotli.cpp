/*
 * Compresses with Brotli at quality 5 and the default window, sizing the output from the encoder's
 * worst-case bound and then trimming it to the length written.
 */
#include "compression_test.h"

#include <brotli/encode.h>

std::string compresserPourTable(const std::string& brut) {
    std::size_t taille = BrotliEncoderMaxCompressedSize(brut.size()) + 16;
    std::string sortie(taille, '\0');
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, brut.size(),
                          reinterpret_cast<const uint8_t*>(brut.data()), &taille, reinterpret_cast<uint8_t*>(sortie.data()));
    sortie.resize(taille);
    return sortie;
}
