#include "console_systeme.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace kaloma {

namespace {

bool fluxRedirige(DWORD quel) {
    const HANDLE h = ::GetStdHandle(quel);
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void preparerFluxConsole() {
    // L'exe est un programme fenêtré (pas de console noire derrière la fenêtre) : lancé à la main depuis
    // une invite de commandes sans redirection, il se rattache à la console de celle-ci.
    if (!fluxRedirige(STD_INPUT_HANDLE) && !fluxRedirige(STD_OUTPUT_HANDLE) &&
        ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONIN$", "r", stdin);
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    // Mode texte de Windows : "\n" deviendrait "\r\n" en sortie et un Ctrl-Z finirait l'entrée.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

}  // namespace kaloma
