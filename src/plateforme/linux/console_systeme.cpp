#include "console_systeme.h"

namespace kaloma {

// Les flux de Linux sont déjà binaires.
void preparerFluxConsole() {}

}  // namespace kaloma
