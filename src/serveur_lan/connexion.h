#pragma once
#include "routage.h"
#include "systeme.h"

namespace kaloma {

// Lit une requête, la route, écrit une réponse puis ferme. Ne lève jamais.
// Requête malformée, trop grande ou interrompue : fermeture sans réponse.
void servirConnexion(Descripteur connexion, const Routeur& routeur) noexcept;

}  // namespace kaloma
