#include "verrou_instance.h"

#include "utf16.h"

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <thread>

namespace kaloma {

namespace {

// Nom d'objet du noyau tiré du dossier (les "\" y sont interdits) ; "Local\" : la session de l'utilisateur.
std::wstring nomObjet(const std::filesystem::path& dossier, const wchar_t* suffixe) {
    std::uint64_t empreinte = 1469598103934665603ull;  // FNV-1a 64 bits
    // Windows ignore la casse des chemins : "C:\Users" et "c:\users" désignent le même dossier.
    for (const wchar_t c : dossier.wstring()) {
        empreinte ^= static_cast<std::uint64_t>(std::towlower(c));
        empreinte *= 1099511628211ull;
    }
    wchar_t hexa[17];
    std::swprintf(hexa, 17, L"%016llx", static_cast<unsigned long long>(empreinte));
    return std::wstring(L"Local\\KALOMA-PTME-") + hexa + suffixe;
}

}  // namespace

struct VerrouInstance::Interne {
    std::wstring nom_verrou;
    std::wstring nom_demande;
    HANDLE verrou = nullptr;
    HANDLE demande = nullptr;  // signalé par une seconde instance
    HANDLE arret = nullptr;    // signalé à la destruction
    std::thread ecoute;

    ~Interne() {
        if (arret != nullptr) ::SetEvent(arret);
        if (ecoute.joinable()) ecoute.join();
        for (HANDLE h : {demande, arret, verrou}) {
            if (h != nullptr) ::CloseHandle(h);
        }
    }
};

VerrouInstance::VerrouInstance(const std::filesystem::path& dossier) : interne_(std::make_unique<Interne>()) {
    interne_->nom_verrou = nomObjet(dossier, L"");
    interne_->nom_demande = nomObjet(dossier, L"-ramener");
}

VerrouInstance::~VerrouInstance() = default;

VerrouInstance::Etat VerrouInstance::acquerir() {
    Interne& i = *interne_;
    i.verrou = ::CreateMutexW(nullptr, FALSE, i.nom_verrou.c_str());
    if (i.verrou == nullptr) {
        erreur_ = messageErreurWindows(::GetLastError());
        return Etat::Erreur;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        // Une autre instance tient le dossier : elle est prévenue, celle-ci s'arrête.
        ::CloseHandle(i.verrou);
        i.verrou = nullptr;
        // La première instance crée son événement juste après le verrou : on lui laisse un instant.
        HANDLE demande = nullptr;
        for (int essai = 0; essai < 40 && demande == nullptr; ++essai) {
            demande = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, i.nom_demande.c_str());
            if (demande == nullptr) ::Sleep(50);
        }
        if (demande == nullptr) {
            erreur_ = messageErreurWindows(::GetLastError());
            return Etat::Erreur;
        }
        ::SetEvent(demande);
        ::CloseHandle(demande);
        return Etat::AutreRamenee;
    }
    // Événement créé avant toute écoute : une demande arrivée entre-temps n'est pas perdue.
    i.demande = ::CreateEventW(nullptr, FALSE, FALSE, i.nom_demande.c_str());
    i.arret = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (i.demande == nullptr || i.arret == nullptr) {
        erreur_ = messageErreurWindows(::GetLastError());
        return Etat::Erreur;
    }
    return Etat::Acquise;
}

void VerrouInstance::ecouter(std::function<void()> ramener) {
    Interne& i = *interne_;
    if (i.demande == nullptr || i.ecoute.joinable()) return;
    i.ecoute = std::thread([demande = i.demande, arret = i.arret, ramener = std::move(ramener)] {
        const HANDLE attendus[2] = {arret, demande};
        while (::WaitForMultipleObjects(2, attendus, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            try {
                ramener();
            } catch (...) {
                // Rien ne sort du fil d'écoute.
            }
        }
    });
}

}  // namespace kaloma
