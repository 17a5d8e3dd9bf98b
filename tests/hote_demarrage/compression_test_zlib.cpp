/*
 * Compresses with zlib at level 6 into a compressBound-sized buffer, then shrinks the string to
 * the length compress2 reports.
 */
#include "compression_test.h"

#include <zlib.h>

std::string compresserPourTable(const std::string& brut) {
    uLongf taille = compressBound(static_cast<uLong>(brut.size()));
    std::string sortie(taille, '\0');
    compress2(reinterpret_cast<Bytef*>(sortie.data()), &taille, reinterpret_cast<const Bytef*>(brut.data()),
              static_cast<uLong>(brut.size()), 6);
    sortie.resize(taille);
    return sortie;
}
