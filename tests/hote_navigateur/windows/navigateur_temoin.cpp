// « Navigateur » témoin des tests sous Wine, qui se conduit comme un navigateur de la famille Chromium :
// - chaque processus ajoute une ligne à %KALOMA_TEMOIN%\lancements.txt (un second lancement se compte) ;
// - si un témoin tient déjà le profil (--user-data-dir) par sa fenêtre de messages, la ligne de commande lui est
//   confiée (WM_COPYDATA) et le processus finit aussitôt avec le code 24, comme Edge qui remet son adresse ;
// - avec KALOMA_TEMOIN_REMISE=1, le processus lancé démarre un enfant avec les mêmes arguments, note le processus
//   qui l'a lancé (l'hôte) dans hote.txt, puis finit aussitôt avec le code 24 : l'enfant est le navigateur ;
// - sinon il est le navigateur : fenêtre de messages du profil, verrou `lockfile` dans le profil, son numéro de
//   processus dans pid.txt, ses arguments (UTF-8, un par ligne) dans arguments.txt ; une ligne confiée ensuite
//   remplace arguments.txt et ajoute une ligne à remises.txt ; il finit quand le fichier %KALOMA_TEMOIN%\arret existe.

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

namespace {

constexpr int CODE_REMISE = 24;
std::wstring base;

std::string utf8De(const std::wstring& large) {
    if (large.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, large.data(), static_cast<int>(large.size()), nullptr, 0, nullptr, nullptr);
    std::string texte(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, large.data(), static_cast<int>(large.size()), texte.data(), n, nullptr, nullptr);
    return texte;
}

std::vector<std::wstring> argumentsDe(const wchar_t* ligne) {
    int nombre = 0;
    wchar_t** arguments = CommandLineToArgvW(ligne, &nombre);
    std::vector<std::wstring> liste;
    for (int i = 1; arguments != nullptr && i < nombre; ++i) liste.emplace_back(arguments[i]);
    if (arguments != nullptr) LocalFree(arguments);
    return liste;
}

void ajouterLigne(const wchar_t* nom, const char* ligne) {
    HANDLE journal = CreateFileW((base + L"\\" + nom).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (journal == INVALID_HANDLE_VALUE) ExitProcess(6);
    DWORD ecrits = 0;
    WriteFile(journal, ligne, static_cast<DWORD>(strlen(ligne)), &ecrits, nullptr);
    CloseHandle(journal);
}

// Écrit sous un autre nom puis renomme : le test ne lit jamais un fichier à moitié écrit.
void ecrireFichier(const wchar_t* nom, const std::string& contenu) {
    const std::wstring provisoire = base + L"\\" + nom + L".tmp";
    HANDLE fichier = CreateFileW(provisoire.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (fichier == INVALID_HANDLE_VALUE) ExitProcess(4);
    DWORD ecrits = 0;
    const BOOL ok = WriteFile(fichier, contenu.data(), static_cast<DWORD>(contenu.size()), &ecrits, nullptr);
    CloseHandle(fichier);
    if (!ok || !MoveFileExW(provisoire.c_str(), (base + L"\\" + nom).c_str(), MOVEFILE_REPLACE_EXISTING)) ExitProcess(5);
}

void noterArguments(const std::vector<std::wstring>& arguments) {
    std::string contenu;
    for (const auto& a : arguments) contenu += utf8De(a) + "\n";
    ecrireFichier(L"arguments.txt", contenu);
}

DWORD processusParent() {
    const HANDLE instantane = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entree{};
    entree.dwSize = sizeof entree;
    DWORD parent = 0;
    for (BOOL ok = Process32FirstW(instantane, &entree); ok; ok = Process32NextW(instantane, &entree)) {
        if (entree.th32ProcessID == GetCurrentProcessId()) parent = entree.th32ParentProcessID;
    }
    CloseHandle(instantane);
    return parent;
}

LRESULT CALLBACK procedure(HWND fenetre, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_COPYDATA) {
        const auto* donnees = reinterpret_cast<const COPYDATASTRUCT*>(l);
        const std::wstring ligne(static_cast<const wchar_t*>(donnees->lpData), donnees->cbData / sizeof(wchar_t));
        noterArguments(argumentsDe(ligne.c_str()));
        ajouterLigne(L"remises.txt", "remise\n");
        return TRUE;
    }
    return DefWindowProcW(fenetre, message, w, l);
}

}  // namespace

int main() {
    wchar_t dossier[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"KALOMA_TEMOIN", dossier, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 2;
    base.assign(dossier, n);
    const wchar_t* ligne = GetCommandLineW();
    const std::vector<std::wstring> arguments = argumentsDe(ligne);
    ajouterLigne(L"lancements.txt", "lancement\n");

    std::wstring profil;
    for (const auto& a : arguments) {
        if (a.rfind(L"--user-data-dir=", 0) == 0) profil = a.substr(16);
    }
    if (!profil.empty()) {
        if (const HWND tenant = FindWindowExW(HWND_MESSAGE, nullptr, L"Chrome_MessageWindow", profil.c_str()); tenant != nullptr) {
            COPYDATASTRUCT donnees{};
            donnees.cbData = static_cast<DWORD>((wcslen(ligne) + 1) * sizeof(wchar_t));
            donnees.lpData = const_cast<wchar_t*>(ligne);
            DWORD_PTR reponse = 0;
            SendMessageTimeoutW(tenant, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&donnees), SMTO_ABORTIFHUNG, 20'000, &reponse);
            return CODE_REMISE;
        }
    }
    wchar_t remise[8];
    if (GetEnvironmentVariableW(L"KALOMA_TEMOIN_REMISE", remise, 8) == 1 && remise[0] == L'1') {
        ecrireFichier(L"hote.txt", std::to_string(processusParent()) + "\n");
        SetEnvironmentVariableW(L"KALOMA_TEMOIN_REMISE", L"0");
        wchar_t moi[MAX_PATH];
        GetModuleFileNameW(nullptr, moi, MAX_PATH);
        std::wstring copie(ligne);
        STARTUPINFOW demarrage{};
        demarrage.cb = sizeof demarrage;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(moi, copie.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &demarrage, &info)) return 7;
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return CODE_REMISE;
    }

    // Le navigateur du profil.
    HANDLE verrou = INVALID_HANDLE_VALUE;
    if (!profil.empty()) {
        WNDCLASSEXW classe{};
        classe.cbSize = sizeof classe;
        classe.lpfnWndProc = procedure;
        classe.hInstance = GetModuleHandleW(nullptr);
        classe.lpszClassName = L"Chrome_MessageWindow";
        RegisterClassExW(&classe);
        if (CreateWindowExW(0, classe.lpszClassName, profil.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, classe.hInstance,
                            nullptr) == nullptr) {
            return 8;
        }
        verrou = CreateFileW((profil + L"\\lockfile").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    }
    ecrireFichier(L"pid.txt", std::to_string(GetCurrentProcessId()) + "\n");
    noterArguments(arguments);

    const std::wstring arret = base + L"\\arret";
    while (GetFileAttributesW(arret.c_str()) == INVALID_FILE_ATTRIBUTES) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    if (verrou != INVALID_HANDLE_VALUE) CloseHandle(verrou);
    return 0;
}
