#include "fichier_etat.h"

#include "lecture_json.h"
#include "temps.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kaloma {

namespace fs = std::filesystem;

namespace {

constexpr const char* NOM_FICHIER_ETAT = "wifi_state.json";

// Copie locale du nettoyage des noms de dossier, en attendant celle des fichiers de l'hôte.
std::string nettoyerNom(std::string_view texte, std::string_view defaut) {
    std::string nom;
    for (const char c : texte) {
        // Un caractère non ASCII devient un seul "_" : ses octets de suite sont sautés.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        const bool permis = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                            c == '_' || c == '-' || c == '.';
        nom.push_back(permis ? c : '_');
    }
    std::string_view vue(nom);
    while (!vue.empty() && vue.front() == ' ') vue.remove_prefix(1);
    while (!vue.empty() && vue.back() == ' ') vue.remove_suffix(1);
    while (!vue.empty() && vue.front() == '.') vue.remove_prefix(1);
    while (!vue.empty() && vue.back() == '.') vue.remove_suffix(1);
    if (vue.empty() || vue.find("..") != std::string_view::npos) return std::string(defaut);
    return std::string(vue);
}

std::optional<fs::path> dossierDonneesLocales() {
    for (const char* variable : {"LOCALAPPDATA", "XDG_DATA_HOME"}) {
        if (const char* valeur = std::getenv(variable); valeur && *valeur) return fs::path(valeur);
    }
    if (const char* maison = std::getenv("HOME"); maison && *maison) return fs::path(maison) / ".local" / "share";
    return std::nullopt;
}

bool ecrireEntier(const fs::path& chemin, const std::string& contenu) {
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t ecrit = 0;
    bool ok = true;
    while (ok && ecrit < contenu.size()) {
        const ssize_t n = ::write(fd, contenu.data() + ecrit, contenu.size() - ecrit);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) ecrit += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

}  // namespace

std::optional<fs::path> cheminFichierEtat(const EtatWifi& etat) {
    const auto base = dossierDonneesLocales();
    if (!base) return std::nullopt;
    return *base / "KALOMA" / nettoyerNom(etat.identifiant_paquet, "com.kaloma.app") / NOM_FICHIER_ETAT;
}

void chargerEtatWifi(EtatWifi& etat) {
    const auto chemin = cheminFichierEtat(etat);
    if (!chemin) return;
    std::ifstream entree(*chemin, std::ios::binary);
    if (!entree) return;
    std::stringstream contenu;
    contenu << entree.rdbuf();
    const Json document = Json::parse(contenu.str(), nullptr, false);
    if (!document.is_object()) return;
    const std::uint64_t maintenant = maintenantMs();
    if (auto it = document.find("sessions"); it != document.end() && it->is_array()) {
        std::vector<Json> gardees;
        for (const Json& s : *it) {
            const auto expire = membreEntierNonSigne(s, "expire_le_ms");
            if (!estVrai(s, "revoquee") && expire && *expire > maintenant) gardees.push_back(s);
        }
        etat.sessions = std::move(gardees);
    }
    if (auto it = document.find("applied_op_uuids"); it != document.end() && it->is_array()) {
        std::vector<std::string> uuids;
        for (const Json& u : *it) {
            if (u.is_string()) uuids.push_back(u.get<std::string>());
        }
        etat.applied_op_uuids = std::move(uuids);
    }
    if (auto it = document.find("revision"); it != document.end()) {
        if (const auto revision = entierNonSigne(*it)) etat.revision = std::max(etat.revision, *revision);
    }
}

void sauverEtatWifi(const EtatWifi& etat) {
    try {
        const auto chemin = cheminFichierEtat(etat);
        if (!chemin) return;
        std::error_code ignoree;
        fs::create_directories(chemin->parent_path(), ignoree);
        const Json document{{"sessions", etat.sessions}, {"applied_op_uuids", etat.applied_op_uuids}, {"revision", etat.revision}};
        // Jamais de fichier à moitié écrit : on écrit à côté, puis on renomme.
        fs::path temporaire = *chemin;
        temporaire += ".tmp-" + std::to_string(::getpid());
        if (ecrireEntier(temporaire, versTexteJson(document))) {
            fs::rename(temporaire, *chemin, ignoree);
        }
        if (fs::exists(temporaire, ignoree)) fs::remove(temporaire, ignoree);
    } catch (...) {
        // Les échecs du fichier d'état ne sont jamais signalés.
    }
}

}  // namespace kaloma
