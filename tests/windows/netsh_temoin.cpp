// netsh témoin des tests (KALOMA_NETSH) : ajoute sa ligne de commande, sans le nom du programme, à
// <KALOMA_NETSH_JOURNAL> (UTF-8, une ligne par lancement) et rend le code KALOMA_NETSH_CODE (0 par défaut).
#include <windows.h>

#include <string>

namespace {

std::wstring variable(const wchar_t* nom) {
    wchar_t tampon[4096];
    const DWORD n = ::GetEnvironmentVariableW(nom, tampon, 4096);
    return n == 0 || n >= 4096 ? std::wstring() : std::wstring(tampon, n);
}

}  // namespace

int wmain() {
    std::wstring ligne = ::GetCommandLineW();
    // Le nom du programme : entre guillemets ou jusqu'au premier espace.
    std::size_t fin = ligne[0] == L'"' ? ligne.find(L'"', 1) + 1 : ligne.find(L' ');
    if (fin == std::wstring::npos || fin > ligne.size()) fin = ligne.size();
    std::wstring reste = ligne.substr(fin);
    while (!reste.empty() && reste.front() == L' ') reste.erase(0, 1);
    while (!reste.empty() && reste.back() == L' ') reste.pop_back();

    const std::wstring journal = variable(L"KALOMA_NETSH_JOURNAL");
    if (!journal.empty()) {
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, reste.data(), static_cast<int>(reste.size()), nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(n), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, reste.data(), static_cast<int>(reste.size()), utf8.data(), n, nullptr, nullptr);
        utf8 += '\n';
        // Écriture explicite en fin de fichier, sous verrou : les lancements successifs ne s'écrasent jamais.
        const HANDLE f = ::CreateFileW(journal.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            OVERLAPPED tout{};
            ::LockFileEx(f, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &tout);
            LARGE_INTEGER fin{};
            ::SetFilePointerEx(f, fin, nullptr, FILE_END);
            DWORD ecrits = 0;
            ::WriteFile(f, utf8.data(), static_cast<DWORD>(utf8.size()), &ecrits, nullptr);
            ::FlushFileBuffers(f);
            ::UnlockFileEx(f, 0, MAXDWORD, MAXDWORD, &tout);
            ::CloseHandle(f);
        }
    }
    const std::wstring code = variable(L"KALOMA_NETSH_CODE");
    return code.empty() ? 0 : _wtoi(code.c_str());
}
