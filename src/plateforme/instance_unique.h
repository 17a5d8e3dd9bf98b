#pragma once
// Une seule fenêtre à la fois sur les mêmes données : un verrou dans le dossier de données.
// La première instance écoute sur une prise locale du même dossier ; une seconde lui demande de
// ramener sa fenêtre au premier plan, puis s'arrête.

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <string>

namespace kaloma {

class InstanceUnique {
public:
    enum class Etat { Acquise, AutreRamenee, AutreOuverte, Erreur };

    explicit InstanceUnique(std::filesystem::path dossier);
    ~InstanceUnique();
    InstanceUnique(const InstanceUnique&) = delete;
    InstanceUnique& operator=(const InstanceUnique&) = delete;

    // Prend le verrou ; s'il est tenu ailleurs, demande à l'autre instance de se montrer.
    Etat acquerir();
    const std::string& erreur() const { return erreur_; }

    // Première instance : appelle `ramener` (sur le fil GTK) quand une autre demande à s'ouvrir.
    void ecouter(std::function<void()> ramener);

private:
    static gboolean surConnexion(GSocketService*, GSocketConnection* connexion, GObject*, gpointer moi);

    std::filesystem::path dossier_;
    int descripteur_ = -1;
    GSocketService* service_ = nullptr;
    std::function<void()> ramener_;
    std::string erreur_;
};

}  // namespace kaloma
