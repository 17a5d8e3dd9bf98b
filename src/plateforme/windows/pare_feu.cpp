// Pare-feu de Windows : règles entrantes visant notre exe (INetFwPolicy2), catégorie du réseau connecté
// (INetworkListManager), et autorisation par netsh lancé avec élévation (ShellExecuteExW « runas »).

#include "pare_feu.h"

#include "utf16.h"

#include <netfw.h>
#include <netlistmgr.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace kaloma {

namespace {

// Identifiants des classes COM, écrits ici : la bibliothèque uuid de MinGW ne les fournit pas tous.
constexpr GUID CLASSE_POLITIQUE_PARE_FEU = {0xE2B3C97F, 0x6AE1, 0x41AC, {0x81, 0x7A, 0xF6, 0xF9, 0x21, 0x66, 0xD7, 0xDD}};
// Protocole « tous » d'une règle (absent des en-têtes de MinGW).
constexpr long PROTOCOLE_TOUS = 256;
constexpr GUID CLASSE_LISTE_RESEAUX = {0xDCB00C01, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};

// Owns one COM reference, released once by the destructor; copying is deleted so no second wrapper
// releases it again. adresse() hands out the slot without releasing what it holds, so each
// out-parameter call here uses a freshly declared wrapper, one per loop turn.
template <typename T>
struct Com {
    T* p = nullptr;
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p) p->Release();
    }
    T** adresse() { return &p; }
    T* operator->() const { return p; }
};

// Owns a BSTR filled through &b and frees it with SysFreeString; texte() copies SysStringLen
// characters, and a null BSTR reads as an empty string.
struct Bstr {
    BSTR b = nullptr;
    ~Bstr() {
        if (b) ::SysFreeString(b);
    }
    std::wstring texte() const { return b ? std::wstring(b, ::SysStringLen(b)) : std::wstring(); }
};

// COM dans un fil à lui : l'appartement du fil appelant (celui du serveur de la page) reste intact.
void dansUnFilCom(DWORD appartement, const std::function<void()>& travail) {
    // The thread is joined before returning, so the caller's [&] captures (travail and what it
    // writes) stay valid throughout; CoUninitialize is paired only with a CoInitializeEx that
    // succeeded.
    std::thread fil([&] {
        const HRESULT init = ::CoInitializeEx(nullptr, appartement);
        travail();
        if (SUCCEEDED(init)) ::CoUninitialize();
    });
    fil.join();
}

std::wstring cheminProgramme() {
    std::vector<wchar_t> tampon(MAX_PATH);
    for (;;) {
        // GetModuleFileNameW returns the buffer size when the path was cut, so n equal to the size
        // doubles the buffer (260, 520, 1040…) and retries; 0 means failure and yields an empty
        // path.
        const DWORD n = ::GetModuleFileNameW(nullptr, tampon.data(), static_cast<DWORD>(tampon.size()));
        if (n == 0) return {};
        if (n < tampon.size()) return std::wstring(tampon.data(), n);
        tampon.resize(tampon.size() * 2);
    }
}

std::wstring developper(const std::wstring& texte) {
    // Text without % is returned as is. The first call gives the length including the terminating
    // null, the second fills it, and resize(m - 1) drops that null; any failure falls back to the
    // raw text.
    if (texte.find(L'%') == std::wstring::npos) return texte;
    const DWORD n = ::ExpandEnvironmentStringsW(texte.c_str(), nullptr, 0);
    if (n == 0) return texte;
    std::wstring sortie(n, L'\0');
    const DWORD m = ::ExpandEnvironmentStringsW(texte.c_str(), sortie.data(), n);
    if (m == 0 || m > n) return texte;
    sortie.resize(m - 1);
    return sortie;
}

bool memeChemin(const std::wstring& a, const std::wstring& b) {
    // Ordinal comparison ignoring case; an empty rule path never matches, so a rule with no
    // application name is never counted as covering this program.
    return !a.empty() && ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// « * », un port, une plage « a-b », ou une liste de ceux-ci séparés par des virgules.
bool portCouvert(const std::wstring& ports, std::uint16_t port) {
    // Empty or "*" covers every port. Each comma-separated piece is read as "bas" or "bas-haut":
    // for "80,8000-8100" and port 8080, the first piece gives 80..80, the second 8000..8100 and
    // returns true. A piece stoul cannot parse throws and is skipped; debut passing size() after
    // the last piece ends the loop.
    if (ports.empty() || ports == L"*") return true;
    std::size_t debut = 0;
    while (debut <= ports.size()) {
        const std::size_t fin = std::min(ports.find(L',', debut), ports.size());
        const std::wstring morceau = ports.substr(debut, fin - debut);
        const std::size_t tiret = morceau.find(L'-');
        try {
            const unsigned long bas = std::stoul(morceau.substr(0, tiret));
            const unsigned long haut = tiret == std::wstring::npos ? bas : std::stoul(morceau.substr(tiret + 1));
            if (port >= bas && port <= haut) return true;
        } catch (...) {
            // mot-clé (RPC, IPHTTPS…) : ne couvre pas notre port
        }
        debut = fin + 1;
    }
    return false;
}

// Catégorie la plus fermée parmi les réseaux connectés : public, puis privé, puis domaine.
std::string categorieReseau() {
    Com<INetworkListManager> liste;
    if (FAILED(::CoCreateInstance(CLASSE_LISTE_RESEAUX, nullptr, CLSCTX_ALL, __uuidof(INetworkListManager),
                                  reinterpret_cast<void**>(liste.adresse())))) {
        return "inconnu";
    }
    Com<IEnumNetworks> reseaux;
    if (FAILED(liste->GetNetworks(NLM_ENUM_NETWORK_CONNECTED, reseaux.adresse())) || !reseaux.p) return "inconnu";
    bool public_ = false, prive = false, domaine = false;
    for (;;) {
        Com<INetwork> reseau;
        ULONG lus = 0;
        // Next returning anything but S_OK, or no element, ends the enumeration; a network whose
        // category cannot be read is skipped without ending it.
        if (reseaux->Next(1, reseau.adresse(), &lus) != S_OK || lus == 0) break;
        NLM_NETWORK_CATEGORY categorie{};
        if (FAILED(reseau->GetCategory(&categorie))) continue;
        if (categorie == NLM_NETWORK_CATEGORY_PUBLIC) public_ = true;
        else if (categorie == NLM_NETWORK_CATEGORY_PRIVATE) prive = true;
        else if (categorie == NLM_NETWORK_CATEGORY_DOMAIN_AUTHENTICATED) domaine = true;
    }
    return public_ ? "public" : prive ? "prive" : domaine ? "domaine" : "inconnu";
}

// A known category maps to its firewall profile; otherwise the currently active firewall profiles
// are tried in the same public, private, domain order. 0 means no profile could be chosen, and
// lireRegles then stops.
long profilPareFeu(const std::string& profil, long profils_courants) {
    if (profil == "public") return NET_FW_PROFILE2_PUBLIC;
    if (profil == "prive") return NET_FW_PROFILE2_PRIVATE;
    if (profil == "domaine") return NET_FW_PROFILE2_DOMAIN;
    if (profils_courants & NET_FW_PROFILE2_PUBLIC) return NET_FW_PROFILE2_PUBLIC;
    if (profils_courants & NET_FW_PROFILE2_PRIVATE) return NET_FW_PROFILE2_PRIVATE;
    if (profils_courants & NET_FW_PROFILE2_DOMAIN) return NET_FW_PROFILE2_DOMAIN;
    return 0;
}

// Each step may stop early and leave autorise unchanged: firewall off for the chosen profile gives
// "oui", block-all-inbound gives "non", otherwise the rules are scanned.
void lireRegles(std::uint16_t port, EtatPareFeu& etat) {
    etat.profil = categorieReseau();
    Com<INetFwPolicy2> politique;
    if (FAILED(::CoCreateInstance(CLASSE_POLITIQUE_PARE_FEU, nullptr, CLSCTX_INPROC_SERVER, __uuidof(INetFwPolicy2),
                                  reinterpret_cast<void**>(politique.adresse())))) {
        return;
    }
    long courants = 0;
    if (FAILED(politique->get_CurrentProfileTypes(&courants))) courants = 0;
    const long profil = profilPareFeu(etat.profil, courants);
    if (profil == 0) return;
    // The network category was unknown: it is named after the firewall profile chosen from the
    // current profile types.
    if (etat.profil == "inconnu") {
        etat.profil = profil == NET_FW_PROFILE2_PUBLIC ? "public" : profil == NET_FW_PROFILE2_PRIVATE ? "prive" : "domaine";
    }
    const auto type = static_cast<NET_FW_PROFILE_TYPE2>(profil);
    VARIANT_BOOL actif = VARIANT_TRUE;
    if (FAILED(politique->get_FirewallEnabled(type, &actif))) return;
    if (actif == VARIANT_FALSE) {
        etat.autorise = "oui";
        return;
    }
    VARIANT_BOOL tout_bloque = VARIANT_FALSE;
    if (SUCCEEDED(politique->get_BlockAllInboundTraffic(type, &tout_bloque)) && tout_bloque != VARIANT_FALSE) {
        etat.autorise = "non";
        return;
    }
    Com<INetFwRules> regles;
    if (FAILED(politique->get_Rules(regles.adresse())) || !regles.p) return;
    Com<IUnknown> inconnu;
    if (FAILED(regles->get__NewEnum(inconnu.adresse())) || !inconnu.p) return;
    Com<IEnumVARIANT> parcours;
    if (FAILED(inconnu->QueryInterface(__uuidof(IEnumVARIANT), reinterpret_cast<void**>(parcours.adresse())))) return;

    const std::wstring programme = cheminProgramme();
    bool autorisant = false;
    for (;;) {
        VARIANT v;
        ::VariantInit(&v);
        ULONG lus = 0;
        if (parcours->Next(1, &v, &lus) != S_OK || lus == 0) break;
        Com<INetFwRule> regle;
        // The INetFwRule reference is taken before VariantClear releases the variant's own, so the
        // rule stays alive in regle.
        const bool lisible = v.vt == VT_DISPATCH && v.pdispVal &&
                             SUCCEEDED(v.pdispVal->QueryInterface(__uuidof(INetFwRule), reinterpret_cast<void**>(regle.adresse())));
        ::VariantClear(&v);
        if (!lisible) continue;
        Bstr application, ports;
        NET_FW_RULE_DIRECTION sens{};
        VARIANT_BOOL active = VARIANT_FALSE;
        long profils = 0, protocole = 0;
        NET_FW_ACTION action{};
        // A rule counts only if it names this program after variable expansion, is inbound,
        // enabled, covers the chosen profile bit, and is TCP or any protocol. Only TCP rules have
        // their local ports checked; a rule for every protocol is taken to cover every port.
        if (FAILED(regle->get_ApplicationName(&application.b)) || !memeChemin(developper(application.texte()), programme)) continue;
        if (FAILED(regle->get_Direction(&sens)) || sens != NET_FW_RULE_DIR_IN) continue;
        if (FAILED(regle->get_Enabled(&active)) || active == VARIANT_FALSE) continue;
        if (FAILED(regle->get_Profiles(&profils)) || (profils & profil) == 0) continue;
        if (FAILED(regle->get_Protocol(&protocole)) || (protocole != NET_FW_IP_PROTOCOL_TCP && protocole != PROTOCOLE_TOUS)) continue;
        if (protocole == NET_FW_IP_PROTOCOL_TCP && (FAILED(regle->get_LocalPorts(&ports.b)) || !portCouvert(ports.texte(), port))) continue;
        if (FAILED(regle->get_Action(&action))) continue;
        if (action == NET_FW_ACTION_BLOCK) etat.regle_bloquante = true;
        else if (action == NET_FW_ACTION_ALLOW) autorisant = true;
    }
    // If the default inbound action cannot be read, it is ignored, and without a matching allow
    // rule the result is "non".
    NET_FW_ACTION par_defaut = NET_FW_ACTION_BLOCK;
    const bool defaut_lu = SUCCEEDED(politique->get_DefaultInboundAction(type, &par_defaut));
    // Un blocage l'emporte sur toute autorisation.
    if (etat.regle_bloquante) etat.autorise = "non";
    else if (autorisant || (defaut_lu && par_defaut == NET_FW_ACTION_ALLOW)) etat.autorise = "oui";
    else etat.autorise = "non";
}

std::wstring dossierSysteme() {
    wchar_t systeme[MAX_PATH] = {};
    const UINT n = ::GetSystemDirectoryW(systeme, MAX_PATH);
    // The system folder path must fit in MAX_PATH; otherwise the usual folder is assumed.
    return n == 0 || n >= MAX_PATH ? std::wstring(L"C:\\Windows\\System32") : std::wstring(systeme, n);
}

std::wstring variable(const wchar_t* nom) {
    std::vector<wchar_t> tampon(1024);
    const DWORD n = ::GetEnvironmentVariableW(nom, tampon.data(), static_cast<DWORD>(tampon.size()));
    // An unset variable, or a value of 1024 characters or more (GetEnvironmentVariableW then
    // returns the needed size), gives an empty string, so the system netsh is used.
    return n == 0 || n >= tampon.size() ? std::wstring() : std::wstring(tampon.data(), n);
}

}  // namespace

EtatPareFeu lireEtatPareFeu(std::uint16_t port) {
    EtatPareFeu etat;
    etat.autorise = "inconnu";
    etat.profil = "inconnu";
    // An exception inside lireRegles resets autorise to "inconnu"; it must be caught here because
    // nothing may leave the COM thread.
    dansUnFilCom(COINIT_MULTITHREADED, [&] {
        try {
            lireRegles(port, etat);
        } catch (...) {
            etat.autorise = "inconnu";
        }
    });
    return etat;
}

std::string autoriserDansPareFeu(std::uint16_t port, bool reseaux_publics) {
    const std::string programme = depuisUtf16(cheminProgramme());
    // KALOMA_NETSH : programme témoin des tests à la place de netsh.
    std::wstring netsh = variable(L"KALOMA_NETSH");
    if (netsh.empty()) netsh = dossierSysteme() + L"\\netsh.exe";
    const std::string netsh_utf8 = depuisUtf16(netsh);
    // Both the program path and the netsh path go through refusCheminProgramme; a non-empty
    // refusal returns before anything is launched.
    for (const std::string* chemin : {&programme, &netsh_utf8}) {
        if (auto refus = refusCheminProgramme(*chemin); !refus.empty()) {
            return "Réglage du pare-feu impossible : " + refus + " (" + *chemin + ").";
        }
    }
    const std::wstring cmd = dossierSysteme() + L"\\cmd.exe";
    const std::wstring parametres = versUtf16(parametresCmdNetsh(netsh_utf8, commandesNetsh(programme, port, reseaux_publics)));

    std::string erreur;
    // "runas" asks for elevation, and a refusal by the user comes back as ERROR_CANCELLED.
    // NOCLOSEPROCESS returns the process handle to wait on, NOASYNC keeps the call synchronous
    // before the thread ends, and FLAG_NO_UI suppresses error dialogs.
    dansUnFilCom(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE, [&] {
        SHELLEXECUTEINFOW infos{};
        infos.cbSize = sizeof infos;
        infos.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
        infos.lpVerb = L"runas";
        infos.lpFile = cmd.c_str();
        infos.lpParameters = parametres.c_str();
        infos.nShow = SW_HIDE;
        if (!::ShellExecuteExW(&infos)) {
            const DWORD code = ::GetLastError();
            erreur = code == ERROR_CANCELLED
                         ? "Autorisation annulée : le pare-feu n'a pas été modifié (l'accord d'un administrateur est nécessaire)."
                         : "Réglage du pare-feu impossible : " + messageErreurWindows(code);
            return;
        }
        // Without a process handle there is nothing to wait on and the result is an empty string,
        // as on success.
        if (!infos.hProcess) return;
        // netsh répond en quelques secondes ; au-delà, l'état relu dira ce qui a été fait.
        const DWORD attente = ::WaitForSingleObject(infos.hProcess, 120'000);
        DWORD code = 0;
        // On timeout the handle is closed without stopping netsh; a non-zero exit code is reported
        // with its number.
        if (attente != WAIT_OBJECT_0) erreur = "Réglage du pare-feu sans réponse après 2 minutes.";
        else if (::GetExitCodeProcess(infos.hProcess, &code) && code != 0) {
            erreur = "Le pare-feu a refusé la règle (netsh, code " + std::to_string(code) + ").";
        }
        ::CloseHandle(infos.hProcess);
    });
    return erreur;
}

}  // namespace kaloma
