#pragma once
// Frontière des API de Windows : tout texte y passe en UTF-16, tout texte en sort en UTF-8.
// En-tête interne à la couche Windows.

#include <windows.h>

#include <string>
#include <string_view>

namespace kaloma {

std::wstring versUtf16(std::string_view utf8);
std::string depuisUtf16(std::wstring_view utf16);
// Texte du système pour un code d'erreur Windows (GetLastError, WSAGetLastError), en UTF-8.
std::string messageErreurWindows(DWORD code);

}  // namespace kaloma
