// « Navigateur » témoin des tests sous Wine : écrit ses arguments (UTF-8, un par ligne) dans
// %KALOMA_TEMOIN%\arguments.txt, ajoute une ligne à %KALOMA_TEMOIN%\lancements.txt (un second lancement
// se compte), puis attend que le fichier %KALOMA_TEMOIN%\arret existe pour se terminer.
// L'hôte Windows le lance comme il lancerait Microsoft Edge ; le test ouvre l'adresse reçue dans Chromium.

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string utf8De(const wchar_t* large) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, large, -1, nullptr, 0, nullptr, nullptr);
    std::string texte(n > 0 ? static_cast<std::size_t>(n - 1) : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, large, -1, texte.data(), n, nullptr, nullptr);
    return texte;
}

}  // namespace

int main() {
    wchar_t dossier[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"KALOMA_TEMOIN", dossier, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 2;
    int nombre = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &nombre);
    if (arguments == nullptr) return 3;
    std::string contenu;
    for (int i = 1; i < nombre; ++i) contenu += utf8De(arguments[i]) + "\n";
    LocalFree(arguments);

    const std::wstring base(dossier);
    HANDLE journal = CreateFileW((base + L"\\lancements.txt").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (journal == INVALID_HANDLE_VALUE) return 6;
    DWORD ecrits = 0;
    WriteFile(journal, "lancement\n", 10, &ecrits, nullptr);
    CloseHandle(journal);

    // Écrit sous un autre nom puis renommé : le test ne lit jamais un fichier à moitié écrit.
    const std::wstring provisoire = base + L"\\arguments.tmp";
    HANDLE fichier = CreateFileW(provisoire.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (fichier == INVALID_HANDLE_VALUE) return 4;
    const BOOL ok = WriteFile(fichier, contenu.data(), static_cast<DWORD>(contenu.size()), &ecrits, nullptr);
    CloseHandle(fichier);
    if (!ok || !MoveFileExW(provisoire.c_str(), (base + L"\\arguments.txt").c_str(), MOVEFILE_REPLACE_EXISTING)) return 5;

    const std::wstring arret = base + L"\\arret";
    while (GetFileAttributesW(arret.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(50);
    return 0;
}
