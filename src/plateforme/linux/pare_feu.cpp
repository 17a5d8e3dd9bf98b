#include "pare_feu.h"

namespace kaloma {

// Hors Windows, le pare-feu éventuel n'est pas le nôtre à régler : rien à dire ni à faire.
EtatPareFeu lireEtatPareFeu(std::uint16_t) { return {}; }

std::string autoriserDansPareFeu(std::uint16_t, bool) {
    return "Le réglage du pare-feu ne concerne que Windows.";
}

}  // namespace kaloma
