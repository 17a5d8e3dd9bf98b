#include "ouverture_externe.h"

#include "utf16.h"

#include <cctype>

namespace kaloma {

namespace {

bool hexa(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// La cible passe par cmd entre guillemets : "&", "|", "<", ">" et "^" y restent littéraux, mais un
// guillemet fermerait la chaîne et "%NOM%" serait développé. On refuse donc le guillemet et tout "%"
// qui n'ouvre pas un octet encodé "%XX" (forme des liens) ; un "%" seul dans un nom de fichier est refusé.
std::string refusCible(const std::string& cible) {
    if (cible.empty()) return "cible vide";
    for (std::size_t i = 0; i < cible.size(); ++i) {
        const char c = cible[i];
        if (c == '"') return "guillemet interdit dans la cible";
        if (static_cast<unsigned char>(c) < 0x20) return "caractère de contrôle interdit dans la cible";
        if (c == '%' && !(i + 2 < cible.size() && hexa(cible[i + 1]) && hexa(cible[i + 2]))) {
            return "signe % isolé interdit dans la cible";
        }
    }
    return {};
}

}  // namespace

std::string ouvrirAvecApplicationParDefaut(const std::string& cible) {
    if (auto refus = refusCible(cible); !refus.empty()) return refus;
    // cmd du dossier système (jamais celui du dossier courant), /D : sans commandes AutoRun.
    wchar_t systeme[MAX_PATH] = {};
    const UINT n = ::GetSystemDirectoryW(systeme, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return messageErreurWindows(::GetLastError());
    const std::wstring programme = std::wstring(systeme, n) + L"\\cmd.exe";
    // start "" <cible> : le premier argument entre guillemets est le titre, laissé vide.
    std::wstring ligne = L"\"" + programme + L"\" /D /C start \"\" \"" + versUtf16(cible) + L"\"";

    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    PROCESS_INFORMATION processus{};
    if (!::CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &demarrage, &processus)) {
        return messageErreurWindows(::GetLastError());
    }
    // Jamais attendu : les poignées sont rendues aussitôt, le processus vit sa vie.
    ::CloseHandle(processus.hThread);
    ::CloseHandle(processus.hProcess);
    return {};
}

}  // namespace kaloma
