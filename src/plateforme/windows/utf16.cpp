/*
 * Converts between UTF-8 and UTF-16 for Windows calls and turns Windows error codes into UTF-8
 * text; each conversion asks the API for the output length first, then converts into a string of
 * exactly that size.
 */
#include "utf16.h"

namespace kaloma {

std::wstring versUtf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    // Lengths are passed explicitly, so the input needs no terminator and the output holds none; a
    // failed size query gives an empty string.
    const int taille = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (taille <= 0) return {};
    std::wstring sortie(static_cast<std::size_t>(taille), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), sortie.data(), taille);
    return sortie;
}

std::string depuisUtf16(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int taille =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    if (taille <= 0) return {};
    std::string sortie(static_cast<std::size_t>(taille), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), sortie.data(), taille, nullptr,
                          nullptr);
    return sortie;
}

std::string messageErreurWindows(DWORD code) {
    wchar_t* texte = nullptr;
    // The system allocates the text, freed with LocalFree; trailing CR, LF and spaces are trimmed,
    // and a code with no text becomes, for example, "erreur système 1234".
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&texte), 0, nullptr);
    std::wstring message = n > 0 && texte != nullptr ? std::wstring(texte, n) : std::wstring();
    if (texte != nullptr) ::LocalFree(texte);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    if (message.empty()) return "erreur système " + std::to_string(code);
    return depuisUtf16(message);
}

}  // namespace kaloma
