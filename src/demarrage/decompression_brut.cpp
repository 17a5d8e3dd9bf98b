#include "decompression.h"

namespace kaloma {

// Table stockée telle quelle : la taille annoncée doit être celle des octets.
bool decompresserEmbarque(std::string_view compresse, std::size_t taille, std::string& sortie) {
    if (compresse.size() != taille) return false;
    sortie.assign(compresse);
    return true;
}

}  // namespace kaloma
