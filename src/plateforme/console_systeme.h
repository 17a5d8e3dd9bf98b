#pragma once
// Flux standard de la console sans fenêtre : octets transmis tels quels (UTF-8, fins de ligne "\n"),
// sans traduction de fin de ligne ni de page de code par le système.

namespace kaloma {

void preparerFluxConsole();

}  // namespace kaloma
