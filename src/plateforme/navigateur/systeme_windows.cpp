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
#include <thread>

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

// --- Processus ---

struct ProcessusNavigateur::Etat {
    PROCESS_INFORMATION info{};
    std::string erreur;
    std::mutex verrou;
    std::condition_variable fini_signal;
    bool fini = false;
    std::thread attente;
};

ProcessusNavigateur::ProcessusNavigateur(const std::string& executable, const std::vector<std::string>& arguments,
                                         std::function<void()> a_la_fin)
    : etat_(std::make_shared<Etat>()) {
    const std::wstring chemin = largeDe(executable);
    std::wstring ligne;
    ajouterArgument(ligne, chemin);
    for (const auto& a : arguments) ajouterArgument(ligne, largeDe(a));
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    if (!CreateProcessW(chemin.c_str(), ligne.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &demarrage,
                        &etat_->info)) {
        etat_->erreur = "navigateur « " + executable + " » impossible à lancer : " + messageWindows(GetLastError());
        etat_->info = {};
        return;
    }
    CloseHandle(etat_->info.hThread);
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
}

bool ProcessusNavigateur::lance() const { return etat_->info.hProcess != nullptr; }
const std::string& ProcessusNavigateur::erreur() const { return etat_->erreur; }

void ProcessusNavigateur::terminer() {
    if (!lance()) return;
    {
        std::unique_lock verrou(etat_->verrou);
        if (!etat_->fini) {
            // D'abord la fermeture demandée à ses fenêtres (le navigateur range son profil), puis la fin forcée.
            if (const HWND f = fenetreDuProcessus(etat_->info.dwProcessId); f != nullptr) PostMessageW(f, WM_CLOSE, 0, 0);
            if (!etat_->fini_signal.wait_for(verrou, std::chrono::seconds(5), [this] { return etat_->fini; })) {
                TerminateProcess(etat_->info.hProcess, 0);
                etat_->fini_signal.wait(verrou, [this] { return etat_->fini; });
            }
        }
    }
    if (etat_->attente.joinable()) etat_->attente.join();
}

bool ProcessusNavigateur::ramenerFenetre() {
    std::lock_guard garde(etat_->verrou);
    if (!lance() || etat_->fini) return false;
    const HWND fenetre = fenetreDuProcessus(etat_->info.dwProcessId);
    if (fenetre == nullptr) return false;
    if (IsIconic(fenetre)) ShowWindow(fenetre, SW_RESTORE);
    // Le second lancement a cédé le premier plan (AllowSetForegroundWindow) avant de nous prévenir.
    return SetForegroundWindow(fenetre) != FALSE;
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

// --- Arrêt demandé (Ctrl+C dans une console, fin de session) ---

namespace {

std::mutex verrou_arret;
std::function<void()> arret_demande;

BOOL WINAPI surControle(DWORD) {
    std::lock_guard garde(verrou_arret);
    if (!arret_demande) return FALSE;
    arret_demande();
    return TRUE;
}

}  // namespace

void surArretDemande(std::function<void()> arreter) {
    std::lock_guard garde(verrou_arret);
    const bool premier = !arret_demande;
    arret_demande = std::move(arreter);
    if (premier && arret_demande) SetConsoleCtrlHandler(surControle, TRUE);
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
