#pragma once
// Entrées brutes de la table embarquée, définies par le fichier que produit generer_table_embarquee.

#include <cstddef>
#include <span>
#include <string_view>

namespace kaloma {

struct FichierSource {
    std::string_view chemin;         // clé absolue commençant par "/"
    std::string_view octets_compresses;  // contenu compressé (Brotli, zlib ou tel quel selon la construction)
    std::size_t taille;              // taille décompressée
};

std::span<const FichierSource> entreesEmbarquees();

}  // namespace kaloma
