#include "regles_navigation.h"

#include <system_error>

namespace kaloma {

namespace fs = std::filesystem;

bool adresseAutorisee(const std::string& adresse, const std::string& prefixe_autorise) {
    // Les objets blob créés par la page et les cadres vides restent dans l'application ; data: non.
    return adresse.starts_with(prefixe_autorise) || adresse.starts_with("blob:" + prefixe_autorise) ||
           adresse == "about:blank" || adresse == "about:srcdoc";
}

fs::path cheminLibre(const fs::path& dossier, const std::string& nom) {
    const fs::path base(nom);
    std::error_code e;
    fs::path chemin = dossier / base;
    for (int n = 2; fs::exists(chemin, e) && n < 10000; ++n) {
        chemin = dossier / (base.stem().string() + " (" + std::to_string(n) + ")" + base.extension().string());
    }
    return chemin;
}

}  // namespace kaloma
