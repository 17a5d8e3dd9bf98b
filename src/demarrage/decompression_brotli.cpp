/*
 * Inflates an embedded Brotli entry in a single call into a buffer pre-sized to the announced
 * length.
 */
#include "decompression.h"

#include <brotli/decode.h>

namespace kaloma {

bool decompresserEmbarque(std::string_view compresse, std::size_t taille, std::string& sortie) {
    sortie.assign(taille, '\0');
    std::size_t obtenue = sortie.size();
    const auto etat = BrotliDecoderDecompress(compresse.size(), reinterpret_cast<const uint8_t*>(compresse.data()),
                                              &obtenue, reinterpret_cast<uint8_t*>(sortie.data()));
    // Output shorter than announced is rejected as well as a decoder error.
    return etat == BROTLI_DECODER_RESULT_SUCCESS && obtenue == taille;
}

}  // namespace kaloma
