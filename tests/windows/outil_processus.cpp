// Outil des tests sous Wine, pour agir comme Windows sur les processus et les fichiers de l'exe :
//   outil_processus tuer <pid>               TerminateProcess, comme le Gestionnaire des tâches
//   outil_processus attendre <pid> <s>       code 0 quand le processus est fini (ou déjà absent), 1 au délai
//   outil_processus manifeste <exe>          écrit le manifeste de l'exe (ressource RT_MANIFEST n° 1)
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain() {
    int nombre = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &nombre);
    if (arguments == nullptr || nombre < 3) return 2;
    const std::wstring action = arguments[1];
    if (action == L"tuer") {
        const HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(std::wcstoul(arguments[2], nullptr, 10)));
        return p != nullptr && TerminateProcess(p, 1) ? 0 : 3;
    }
    if (action == L"attendre" && nombre >= 4) {
        const HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::wcstoul(arguments[2], nullptr, 10)));
        if (p == nullptr) return 0;
        return WaitForSingleObject(p, std::wcstoul(arguments[3], nullptr, 10) * 1000) == WAIT_OBJECT_0 ? 0 : 1;
    }
    if (action == L"manifeste") {
        const HMODULE exe = LoadLibraryExW(arguments[2], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (exe == nullptr) return 4;
        const HRSRC ressource = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        if (ressource == nullptr) return 5;
        const HGLOBAL donnees = LoadResource(exe, ressource);
        const DWORD taille = SizeofResource(exe, ressource);
        fwrite(LockResource(donnees), 1, taille, stdout);
        return 0;
    }
    return 2;
}
