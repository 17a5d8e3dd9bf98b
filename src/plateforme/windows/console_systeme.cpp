#include "console_systeme.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace kaloma {

// Mode texte de Windows : "\n" deviendrait "\r\n" en sortie et un Ctrl-Z finirait l'entrée.
void preparerFluxConsole() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

}  // namespace kaloma
