#pragma once
// Pour les suites portables lancées sous Windows : setenv/unsetenv de POSIX sur _wputenv_s, qui met
// à jour l'environnement du processus lu par GetEnvironmentVariableW (la couche Windows des dossiers).

#include <stdlib.h>

#include <filesystem>
#include <string>

inline std::wstring compatLarge(const char* texte) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(texte))).wstring();
}

inline int setenv(const char* nom, const wchar_t* valeur, int) { return _wputenv_s(compatLarge(nom).c_str(), valeur); }
inline int setenv(const char* nom, const char* valeur, int) {
    return _wputenv_s(compatLarge(nom).c_str(), compatLarge(valeur).c_str());
}
inline int unsetenv(const char* nom) { return _wputenv_s(compatLarge(nom).c_str(), L""); }
