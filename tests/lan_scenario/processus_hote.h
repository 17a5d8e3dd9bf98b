#pragma once
// Le vrai binaire lancé avec --headless : une ligne JSON écrite, une ligne JSON lue.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include <nlohmann/json.hpp>

namespace kaloma::tests {

class ProcessusHote {
public:
    // `donnees_locales` devient LOCALAPPDATA du processus ; `environnement` ajoute des variables "NOM=valeur".
    explicit ProcessusHote(const std::string& donnees_locales, const std::vector<std::string>& environnement = {});
    ~ProcessusHote();
    ProcessusHote(const ProcessusHote&) = delete;
    ProcessusHote& operator=(const ProcessusHote&) = delete;

    nlohmann::json commande(const std::string& nom, const nlohmann::json& arguments = nlohmann::json::object());
    // Ferme l'entrée et attend la fin ; rend le code de sortie (-1 si tué faute de fin).
    int terminer();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int entree_ = -1;
    int sortie_ = -1;
    std::string tampon_;
};

// Dossier temporaire (données locales du processus), effacé à la destruction.
struct DossierTemporaire {
    explicit DossierTemporaire(const std::string& prefixe);
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
    std::filesystem::path chemin;
};

// Résultat d'une commande qui doit réussir (un échec est signalé au test), texte JSON relu.
nlohmann::json resultat(const nlohmann::json& reponse);

}  // namespace kaloma::tests
