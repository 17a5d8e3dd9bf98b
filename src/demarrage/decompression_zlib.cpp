#include "decompression.h"

#include <zlib.h>

namespace kaloma {

bool decompresserEmbarque(std::string_view compresse, std::size_t taille, std::string& sortie) {
    sortie.assign(taille, '\0');
    // Un tampon de sortie vide n'a pas d'adresse utilisable : zlib en veut une quand même.
    char vide = 0;
    uLongf obtenue = static_cast<uLongf>(taille);
    const int etat = uncompress(reinterpret_cast<Bytef*>(taille == 0 ? &vide : sortie.data()), &obtenue,
                                reinterpret_cast<const Bytef*>(compresse.data()), static_cast<uLong>(compresse.size()));
    return etat == Z_OK && obtenue == taille;
}

}  // namespace kaloma
