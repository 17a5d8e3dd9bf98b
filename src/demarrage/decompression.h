#pragma once
// Décompression d'une entrée de la table embarquée, selon le format choisi à la construction
// (Brotli sous Linux, zlib sous Windows) : un seul fichier d'implémentation est compilé.

#include <cstddef>
#include <string>
#include <string_view>

namespace kaloma {

// Faux si les octets sont corrompus ou ne donnent pas exactement `taille` octets.
bool decompresserEmbarque(std::string_view compresse, std::size_t taille, std::string& sortie);

}  // namespace kaloma
