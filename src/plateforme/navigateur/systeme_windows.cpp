// Fenêtre navigateur sous Windows : Microsoft Edge trouvé par le registre ou ses dossiers habituels,
// processus par CreateProcessW, instance unique par mutex nommé, fenêtre ramenée au premier plan.
// Tous les chemins passent en UTF-16 à la frontière de l'API.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "systeme_navigateur.h"

namespace kaloma {

namespace {

std::wstring largeDe(const std::string& texte) {
    if (texte.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), nullptr, 0);
    std::wstring large(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), large.data(), n);
    return large;
}

std::string utf8De(const std::wstring& large) {
    if (large.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, large.data(), static_cast<int>(large.size()), nullptr, 0, nullptr, nullptr);
    std::string texte(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, large.data(), static_cast<int>(large.size()), texte.data(), n, nullptr, nullptr);
    return texte;
}

std::string messageWindows(DWORD code) {
    wchar_t* tampon = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&tampon), 0, nullptr);
    std::wstring texte = n > 0 && tampon != nullptr ? std::wstring(tampon, n) : L"erreur " + std::to_wstring(code);
    if (tampon != nullptr) LocalFree(tampon);
    while (!texte.empty() && (texte.back() == L'\n' || texte.back() == L'\r' || texte.back() == L' ')) texte.pop_back();
    return utf8De(texte);
}

// Un argument selon les règles de CommandLineToArgvW : guillemets, barres obliques inverses doublées devant un guillemet.
void ajouterArgument(std::wstring& ligne, const std::wstring& argument) {
    if (!ligne.empty()) ligne += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        ligne += argument;
        return;
    }
    ligne += L'"';
    std::size_t barres = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++barres;
            continue;
        }
        if (c == L'"') ligne.append(barres * 2 + 1, L'\\');
        else ligne.append(barres, L'\\');
        barres = 0;
        ligne += c;
    }
    ligne.append(barres * 2, L'\\');
    ligne += L'"';
}

struct RechercheFenetre {
    DWORD pid;
    HWND trouvee;
};

BOOL CALLBACK examinerFenetre(HWND fenetre, LPARAM donnees) {
    auto* recherche = reinterpret_cast<RechercheFenetre*>(donnees);
    DWORD pid = 0;
    GetWindowThreadProcessId(fenetre, &pid);
    if (pid == recherche->pid && IsWindowVisible(fenetre) && GetWindow(fenetre, GW_OWNER) == nullptr) {
        recherche->trouvee = fenetre;
        return FALSE;
    }
    return TRUE;
}

HWND fenetreDuProcessus(DWORD pid) {
    RechercheFenetre recherche{pid, nullptr};
    EnumWindows(examinerFenetre, reinterpret_cast<LPARAM>(&recherche));
    return recherche.trouvee;
}

}  // namespace

// --- Processus : un job de l'hôte ---

namespace {

// Fenêtre visible de premier niveau de l'un des processus de la liste.
struct RechercheFenetres {
    const std::vector<DWORD>* pids;
    HWND trouvee;
};

BOOL CALLBACK examinerFenetreDesProcessus(HWND fenetre, LPARAM donnees) {
    auto* recherche = reinterpret_cast<RechercheFenetres*>(donnees);
    DWORD pid = 0;
    GetWindowThreadProcessId(fenetre, &pid);
    for (const DWORD p : *recherche->pids) {
        if (p == pid && IsWindowVisible(fenetre) && GetWindow(fenetre, GW_OWNER) == nullptr) {
            recherche->trouvee = fenetre;
            return FALSE;
        }
    }
    return TRUE;
}

std::vector<DWORD> processusDuJob(HANDLE job) {
    // Taille fixe généreuse : Edge compte une dizaine de processus.
    constexpr DWORD MAX = 256;
    std::vector<unsigned char> tampon(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + MAX * sizeof(ULONG_PTR));
    auto* liste = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(tampon.data());
    liste->NumberOfAssignedProcesses = MAX;
    std::vector<DWORD> pids;
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, liste, static_cast<DWORD>(tampon.size()), nullptr)) {
        return pids;
    }
    for (DWORD i = 0; i < liste->NumberOfProcessIdsInList; ++i) pids.push_back(static_cast<DWORD>(liste->ProcessIdList[i]));
    return pids;
}

DWORD processusActifs(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr)) return 0;
    return info.ActiveProcesses;
}

}  // namespace

struct ProcessusNavigateur::Etat {
    PROCESS_INFORMATION info{};
    HANDLE job = nullptr;
    std::wstring executable;
    std::wstring ligne;  // pour relancer la même commande
    HANDLE rattache = nullptr;  // navigateur rattaché resté hors du job (job refusé) : arrêté à part
    std::string erreur;
    std::mutex verrou;
    std::condition_variable fini_signal;
    bool fini = false;
    std::thread attente;
};

namespace {

// Lance la commande suspendue, la place dans le job, puis la laisse partir : ses enfants naissent dans le job.
bool lancerDansLeJob(ProcessusNavigateur::Etat& etat, PROCESS_INFORMATION& info) {
    std::wstring ligne = etat.ligne;
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    if (!CreateProcessW(etat.executable.c_str(), ligne.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &demarrage, &info)) {
        return false;
    }
    // Refus possible si l'hôte est lui-même dans un job sans imbrication : le navigateur tourne quand même,
    // arrêté à la fin par son processus.
    AssignProcessToJobObject(etat.job, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    info.hThread = nullptr;
    return true;
}

}  // namespace

ProcessusNavigateur::ProcessusNavigateur(const std::string& executable, const std::vector<std::string>& arguments,
                                         std::function<void()> a_la_fin)
    : etat_(std::make_shared<Etat>()) {
    etat_->executable = largeDe(executable);
    ajouterArgument(etat_->ligne, etat_->executable);
    for (const auto& a : arguments) ajouterArgument(etat_->ligne, largeDe(a));
    // Fermé avec l'hôte (fin normale ou tué) : tous ses processus sont tués. Edge peut en sortir ceux qu'il
    // crée exprès hors du job (mise à jour, rapport de plantage).
    etat_->job = CreateJobObjectW(nullptr, nullptr);
    if (etat_->job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limites{};
        limites.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
        SetInformationJobObject(etat_->job, JobObjectExtendedLimitInformation, &limites, sizeof limites);
    }
    if (etat_->job == nullptr || !lancerDansLeJob(*etat_, etat_->info)) {
        etat_->erreur = "navigateur « " + executable + " » impossible à lancer : " + messageWindows(GetLastError());
        etat_->info = {};
        return;
    }
    etat_->attente = std::thread([etat = etat_, a_la_fin = std::move(a_la_fin)] {
        WaitForSingleObject(etat->info.hProcess, INFINITE);
        {
            std::lock_guard garde(etat->verrou);
            etat->fini = true;
        }
        etat->fini_signal.notify_all();
        if (a_la_fin) a_la_fin();
    });
}

ProcessusNavigateur::~ProcessusNavigateur() {
    terminer();
    if (etat_->info.hProcess != nullptr) CloseHandle(etat_->info.hProcess);
    if (etat_->rattache != nullptr) CloseHandle(etat_->rattache);
    if (etat_->job != nullptr) CloseHandle(etat_->job);
}

bool ProcessusNavigateur::lance() const { return etat_->info.hProcess != nullptr; }
const std::string& ProcessusNavigateur::erreur() const { return etat_->erreur; }

void ProcessusNavigateur::terminer() {
    if (!lance()) return;
    // D'abord la fermeture demandée aux fenêtres de tous les processus du job (le navigateur range son profil),
    // puis la fin forcée du job entier.
    std::vector<DWORD> pids = processusDuJob(etat_->job);
    if (etat_->rattache != nullptr) pids.push_back(GetProcessId(etat_->rattache));
    bool fenetres = false;
    for (const DWORD pid : pids) {
        if (const HWND f = fenetreDuProcessus(pid); f != nullptr) {
            PostMessageW(f, WM_CLOSE, 0, 0);
            fenetres = true;
        }
    }
    // Sans fenêtre à fermer (processus de fond), rien à attendre : la fin forcée tout de suite.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(fenetres ? 5 : 0);
    const auto restants = [this] {
        return processusActifs(etat_->job) > 0 ||
               (etat_->rattache != nullptr && WaitForSingleObject(etat_->rattache, 0) == WAIT_TIMEOUT);
    };
    while (restants() && std::chrono::steady_clock::now() < limite) Sleep(100);
    TerminateJobObject(etat_->job, 0);
    if (etat_->rattache != nullptr) TerminateProcess(etat_->rattache, 0);
    if (WaitForSingleObject(etat_->info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(etat_->info.hProcess, 0);
    {
        std::unique_lock verrou(etat_->verrou);
        etat_->fini_signal.wait(verrou, [this] { return etat_->fini; });
    }
    if (etat_->attente.joinable()) etat_->attente.join();
    if (etat_->rattache != nullptr) WaitForSingleObject(etat_->rattache, 10'000);
    // Les autres processus du job finissent de mourir : l'hôte ne rend la main qu'ensuite (profil libéré).
    for (int i = 0; i < 100 && processusActifs(etat_->job) > 0; ++i) Sleep(100);
}

bool ProcessusNavigateur::ramenerFenetre(const std::function<std::vector<std::string>()>& nouveaux_arguments) {
    std::lock_guard garde(etat_->verrou);
    if (!lance()) return false;
    std::vector<DWORD> pids = processusDuJob(etat_->job);
    if (etat_->rattache != nullptr) pids.push_back(GetProcessId(etat_->rattache));
    RechercheFenetres recherche{&pids, nullptr};
    EnumWindows(examinerFenetreDesProcessus, reinterpret_cast<LPARAM>(&recherche));
    if (recherche.trouvee != nullptr) {
        if (IsIconic(recherche.trouvee)) ShowWindow(recherche.trouvee, SW_RESTORE);
        // Le second lancement a cédé le premier plan (AllowSetForegroundWindow) avant de nous prévenir.
        return SetForegroundWindow(recherche.trouvee) != FALSE;
    }
    // Aucune fenêtre à nous : la commande, confiée au navigateur du profil s'il tourne, rouvre la fenêtre ; avec un
    // ticket neuf, car celui du premier lancement est déjà servi.
    if (nouveaux_arguments) {
        etat_->ligne.clear();
        ajouterArgument(etat_->ligne, etat_->executable);
        for (const auto& a : nouveaux_arguments()) ajouterArgument(etat_->ligne, largeDe(a));
    }
    PROCESS_INFORMATION info{};
    if (!lancerDansLeJob(*etat_, info)) return false;
    CloseHandle(info.hProcess);
    return true;
}

void ProcessusNavigateur::rattacher(std::uint32_t pid) {
    if (!lance() || pid == 0) return;
    const HANDLE processus =
        OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
    if (processus == nullptr) return;
    if (AssignProcessToJobObject(etat_->job, processus)) {
        CloseHandle(processus);
        return;
    }
    std::lock_guard garde(etat_->verrou);
    if (etat_->rattache != nullptr) CloseHandle(etat_->rattache);
    etat_->rattache = processus;
}

// --- Instance unique : mutex nommé ; un événement nommé porte la demande de ramener la fenêtre ---

struct InstanceNavigateur::Interne {
    std::wstring nom;
    HANDLE mutex = nullptr;
    HANDLE demande = nullptr;
    HANDLE arret = nullptr;
    std::thread fil;
    std::string erreur;
};

InstanceNavigateur::InstanceNavigateur(const std::filesystem::path& dossier_donnees) : interne_(std::make_unique<Interne>()) {
    // Un nom par identifiant d'application et par session d'utilisateur ("Local\").
    interne_->nom = L"Local\\" + dossier_donnees.filename().wstring();
}

InstanceNavigateur::~InstanceNavigateur() {
    if (interne_->fil.joinable()) {
        SetEvent(interne_->arret);
        interne_->fil.join();
    }
    for (HANDLE h : {interne_->arret, interne_->demande, interne_->mutex}) {
        if (h != nullptr) CloseHandle(h);
    }
}

InstanceNavigateur::Etat InstanceNavigateur::acquerir() {
    interne_->mutex = CreateMutexW(nullptr, TRUE, (interne_->nom + L".instance").c_str());
    if (interne_->mutex == nullptr) {
        interne_->erreur = "verrou d'instance impossible : " + messageWindows(GetLastError());
        return Etat::Erreur;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return Etat::Acquise;
    CloseHandle(interne_->mutex);
    interne_->mutex = nullptr;
    const HANDLE demande = OpenEventW(EVENT_MODIFY_STATE, FALSE, (interne_->nom + L".ramener").c_str());
    if (demande == nullptr) return Etat::AutreOuverte;
    // Ce lancement vient de l'utilisateur : il peut céder le premier plan à la première instance.
    AllowSetForegroundWindow(ASFW_ANY);
    const bool ok = SetEvent(demande) != FALSE;
    CloseHandle(demande);
    return ok ? Etat::AutreRamenee : Etat::AutreOuverte;
}

const std::string& InstanceNavigateur::erreur() const { return interne_->erreur; }

void InstanceNavigateur::ecouter(std::function<void()> ramener) {
    interne_->demande = CreateEventW(nullptr, FALSE, FALSE, (interne_->nom + L".ramener").c_str());
    interne_->arret = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (interne_->demande == nullptr || interne_->arret == nullptr) return;  // un second lancement le dira seulement
    interne_->fil = std::thread([this, ramener = std::move(ramener)] {
        const HANDLE attendus[2] = {interne_->arret, interne_->demande};
        while (WaitForMultipleObjects(2, attendus, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            if (ramener) ramener();
        }
    });
}

// --- Arrêt demandé : Ctrl+C dans une console, fermeture de session ou arrêt de Windows ---

namespace {

std::mutex verrou_arret;
std::function<void()> arret_demande;
HANDLE arret_acheve = nullptr;  // posé par l'hôte quand il a fini de s'arrêter

void demanderArret() {
    std::lock_guard garde(verrou_arret);
    if (arret_demande) arret_demande();
}

BOOL WINAPI surControle(DWORD) {
    {
        std::lock_guard garde(verrou_arret);
        if (!arret_demande) return FALSE;
    }
    demanderArret();
    return TRUE;
}

// Windows n'annonce la fin de session qu'aux fenêtres de premier niveau (pas aux fenêtres « message seulement ») :
// une fenêtre jamais montrée, sur son propre fil qui sert ses messages.
LRESULT CALLBACK procedureSession(HWND fenetre, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_QUERYENDSESSION: return TRUE;  // rien à demander à l'utilisatrice : tout est déjà enregistré
        case WM_ENDSESSION:
            if (w != FALSE) {
                demanderArret();
                // Après notre réponse, Windows peut tuer le processus : la réponse attend la fin de l'arrêt
                // (partage arrêté, Edge fermé), dans la limite que Windows laisse aux programmes.
                WaitForSingleObject(arret_acheve, 8'000);
            }
            return 0;
        default: return DefWindowProcW(fenetre, message, w, l);
    }
}

void demarrerFenetreSession() {
    static std::once_flag une_fois;
    std::call_once(une_fois, [] {
        arret_acheve = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread([] {
            WNDCLASSEXW classe{};
            classe.cbSize = sizeof classe;
            classe.lpfnWndProc = procedureSession;
            classe.hInstance = GetModuleHandleW(nullptr);
            classe.lpszClassName = L"KalomaPtmeSession";
            RegisterClassExW(&classe);
            const HWND fenetre = CreateWindowExW(WS_EX_TOOLWINDOW, classe.lpszClassName, L"KALOMA PTME", WS_POPUP, 0, 0, 0, 0,
                                                 nullptr, nullptr, classe.hInstance, nullptr);
            if (fenetre == nullptr) return;
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        }).detach();
    });
}

}  // namespace

void surArretDemande(std::function<void()> arreter) {
    std::lock_guard garde(verrou_arret);
    const bool premier = !arret_demande;
    arret_demande = std::move(arreter);
    if (premier && arret_demande) {
        SetConsoleCtrlHandler(surControle, TRUE);
        demarrerFenetreSession();
    }
}

void arretAcheve() {
    if (arret_acheve != nullptr) SetEvent(arret_acheve);
}

// --- Navigateur resté ouvert sur le profil ---

std::uint32_t navigateurSurLeProfil(const std::filesystem::path& profil) {
    // Un navigateur de la famille Chromium annonce son profil par une fenêtre de messages nommée d'après le
    // dossier ; c'est à elle qu'un second lancement confie son adresse.
    for (const wchar_t* classe : {L"Chrome_MessageWindow", L"Edge_MessageWindow"}) {
        if (const HWND f = FindWindowExW(HWND_MESSAGE, nullptr, classe, profil.wstring().c_str()); f != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(f, &pid);
            if (pid != 0) return pid;
        }
    }
    return 0;
}

// --- Programme qui tient un port ---

std::optional<std::uint32_t> processusEcoutantSur(std::uint16_t port) {
    using Obtenir = DWORD(WINAPI*)(PVOID, PDWORD, BOOL, ULONG, int, ULONG);
    // Chargée à la demande : seul ce message d'erreur s'en sert.
    const HMODULE iphlpapi = LoadLibraryW(L"iphlpapi.dll");
    if (iphlpapi == nullptr) return std::nullopt;
    const auto obtenir = reinterpret_cast<Obtenir>(reinterpret_cast<void*>(GetProcAddress(iphlpapi, "GetExtendedTcpTable")));
    std::optional<std::uint32_t> pid;
    if (obtenir != nullptr) {
        // Table des écoutes TCP IPv4 avec le processus propriétaire (TCP_TABLE_OWNER_PID_LISTENER = 3).
        struct Ligne {
            DWORD etat, adresse_locale, port_local, adresse_distante, port_distant, pid;
        };
        DWORD taille = 0;
        obtenir(nullptr, &taille, FALSE, 2 /* AF_INET */, 3, 0);
        std::vector<unsigned char> tampon(taille + 4096);
        taille = static_cast<DWORD>(tampon.size());
        if (obtenir(tampon.data(), &taille, FALSE, 2 /* AF_INET */, 3, 0) == NO_ERROR) {
            const DWORD nombre = *reinterpret_cast<const DWORD*>(tampon.data());
            const auto* lignes = reinterpret_cast<const Ligne*>(tampon.data() + sizeof(DWORD));
            for (DWORD i = 0; i < nombre && !pid; ++i) {
                // Port en ordre réseau dans les deux octets de poids faible.
                const unsigned p = ((lignes[i].port_local & 0xff) << 8) | ((lignes[i].port_local >> 8) & 0xff);
                if (p == port) pid = lignes[i].pid;
            }
        }
    }
    FreeLibrary(iphlpapi);
    return pid;
}

std::string nomDuProcessus(std::uint32_t pid) {
    std::wstring nom;
    if (const HANDLE processus = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid); processus != nullptr) {
        wchar_t chemin[MAX_PATH * 2];
        DWORD n = MAX_PATH * 2;
        if (QueryFullProcessImageNameW(processus, 0, chemin, &n)) {
            nom.assign(chemin, n);
            if (const auto barre = nom.find_last_of(L"\\/"); barre != std::wstring::npos) nom = nom.substr(barre + 1);
        }
        CloseHandle(processus);
    }
    return utf8De(nom);
}

std::string programmeSurLePort(std::uint16_t port) {
    const auto pid = processusEcoutantSur(port);
    if (!pid || *pid == 0) return {};
    const std::string nom = nomDuProcessus(*pid);
    if (nom.empty()) return "processus " + std::to_string(*pid);
    return "« " + nom + " » (processus " + std::to_string(*pid) + ")";
}

// --- Microsoft Edge ---

namespace {

bool fichierExiste(const std::wstring& chemin) {
    const DWORD attributs = GetFileAttributesW(chemin.c_str());
    return attributs != INVALID_FILE_ATTRIBUTES && (attributs & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring variable(const wchar_t* nom) {
    const DWORD n = GetEnvironmentVariableW(nom, nullptr, 0);
    if (n == 0) return {};
    std::wstring valeur(n, L'\0');
    const DWORD lus = GetEnvironmentVariableW(nom, valeur.data(), n);
    valeur.resize(lus);
    return valeur;
}

std::wstring cheminAppPaths(HKEY racine) {
    constexpr const wchar_t* CLE = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
    DWORD taille = 0;
    if (RegGetValueW(racine, CLE, nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &taille) != ERROR_SUCCESS || taille == 0) return {};
    std::wstring valeur(taille / sizeof(wchar_t), L'\0');
    if (RegGetValueW(racine, CLE, nullptr, RRF_RT_REG_SZ, nullptr, valeur.data(), &taille) != ERROR_SUCCESS) return {};
    valeur.resize(wcsnlen(valeur.c_str(), valeur.size()));
    // La valeur peut être entre guillemets.
    if (valeur.size() >= 2 && valeur.front() == L'"' && valeur.back() == L'"') valeur = valeur.substr(1, valeur.size() - 2);
    return valeur;
}

// Version la plus ancienne du moteur pour laquelle le client est construit (voir client/vite.config.ts).
constexpr unsigned EDGE_MINIMUM = 109;

struct VersionFichier {
    unsigned majeure;
    std::string texte;
};

// Version de fichier de l'exécutable (ressource VERSIONINFO) ; rien si elle est illisible.
std::optional<VersionFichier> versionFichier(const std::wstring& chemin) {
    DWORD ignore = 0;
    const DWORD taille = GetFileVersionInfoSizeW(chemin.c_str(), &ignore);
    if (taille == 0) return std::nullopt;
    std::vector<unsigned char> donnees(taille);
    if (!GetFileVersionInfoW(chemin.c_str(), 0, taille, donnees.data())) return std::nullopt;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT longueur = 0;
    if (!VerQueryValueW(donnees.data(), L"\\", reinterpret_cast<void**>(&info), &longueur) || info == nullptr ||
        longueur < sizeof *info || info->dwSignature != 0xFEEF04BD) {
        return std::nullopt;
    }
    const unsigned parties[4] = {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
                                 LOWORD(info->dwFileVersionLS)};
    return VersionFichier{parties[0], std::to_string(parties[0]) + "." + std::to_string(parties[1]) + "." +
                                          std::to_string(parties[2]) + "." + std::to_string(parties[3])};
}

}  // namespace

NavigateurParDefaut navigateurParDefaut() {
    NavigateurParDefaut defaut;
    defaut.mode_navigateur = true;
    std::vector<std::wstring> candidats = {cheminAppPaths(HKEY_LOCAL_MACHINE), cheminAppPaths(HKEY_CURRENT_USER)};
    constexpr const wchar_t* SOUS_CHEMIN = L"\\Microsoft\\Edge\\Application\\msedge.exe";
    for (const wchar_t* nom : {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
        if (const std::wstring dossier = variable(nom); !dossier.empty()) candidats.push_back(dossier + SOUS_CHEMIN);
    }
    for (const auto& candidat : candidats) {
        if (!candidat.empty() && fichierExiste(candidat)) {
            defaut.chemin = utf8De(candidat);
            if (const auto version = versionFichier(candidat); version && version->majeure < EDGE_MINIMUM) {
                defaut.erreur = "KALOMA PTME demande Microsoft Edge " + std::to_string(EDGE_MINIMUM) +
                                " ou plus récent ; ce poste a Microsoft Edge " + version->texte +
                                ".\n\nInstallez la dernière version de Microsoft Edge (par Windows Update, ou avec le programme "
                                "d'installation hors ligne de Microsoft Edge apporté sur une clé USB), puis relancez KALOMA PTME.";
            }
            return defaut;
        }
    }
    defaut.erreur =
        "KALOMA PTME s'affiche dans Microsoft Edge, introuvable sur ce poste.\n\n"
        "Installez Microsoft Edge (fourni avec Windows 10 et 11, ou téléchargé depuis le site de Microsoft), "
        "puis relancez KALOMA PTME.";
    return defaut;
}

void montrerErreur(const std::string& message) {
    // Aussi sur la sortie d'erreur : lancé d'une console, ou quand la boîte ne peut pas s'ouvrir (pas de bureau),
    // l'échec n'est jamais muet.
    if (const HANDLE sortie = GetStdHandle(STD_ERROR_HANDLE); sortie != nullptr && sortie != INVALID_HANDLE_VALUE) {
        DWORD mode = 0;
        DWORD ecrits = 0;
        if (GetConsoleMode(sortie, &mode)) {
            const std::wstring large = largeDe(message + "\n");
            WriteConsoleW(sortie, large.data(), static_cast<DWORD>(large.size()), &ecrits, nullptr);
        } else {
            const std::string ligne = message + "\n";
            WriteFile(sortie, ligne.data(), static_cast<DWORD>(ligne.size()), &ecrits, nullptr);
        }
    }
    MessageBoxW(nullptr, largeDe(message).c_str(), L"KALOMA PTME", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace kaloma
