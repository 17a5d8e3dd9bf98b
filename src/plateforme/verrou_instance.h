#pragma once
// Une seule instance par dossier de données, sans fenêtre GTK : verrou nommé du système.
// La première instance garde le verrou et attend les demandes ; une seconde lui demande de se
// montrer, puis s'arrête. (Sous Linux, la fenêtre GTK a son propre verrou : instance_unique.h.)

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kaloma {

class VerrouInstance {
public:
    enum class Etat { Acquise, AutreRamenee, Erreur };

    // Un verrou par dossier : deux profils de données différents ne se gênent pas.
    explicit VerrouInstance(const std::filesystem::path& dossier);
    ~VerrouInstance();  // rend le verrou et arrête l'écoute
    VerrouInstance(const VerrouInstance&) = delete;
    VerrouInstance& operator=(const VerrouInstance&) = delete;

    Etat acquerir();
    const std::string& erreur() const { return erreur_; }

    // Première instance : `ramener` est appelé sur un fil du verrou à chaque nouvelle demande.
    void ecouter(std::function<void()> ramener);

private:
    struct Interne;
    std::unique_ptr<Interne> interne_;
    std::string erreur_;
};

}  // namespace kaloma
