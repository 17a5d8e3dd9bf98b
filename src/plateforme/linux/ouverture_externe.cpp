#include "ouverture_externe.h"

#include <glib.h>

namespace kaloma {

std::string ouvrirAvecApplicationParDefaut(const std::string& cible) {
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(cible.c_str()), nullptr};
    GError* erreur = nullptr;
    // Sans G_SPAWN_DO_NOT_REAP_CHILD, GLib passe par un processus intermédiaire aussitôt récolté :
    // le programme lancé est rattaché à init et ne devient jamais notre zombie.
    // Sa sortie standard est jetée : elle ne doit pas se mêler aux réponses de la console.
    const auto options = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL |
                                                  G_SPAWN_STDOUT_TO_DEV_NULL);
    if (g_spawn_async(nullptr, argv, nullptr, options, nullptr, nullptr, nullptr, &erreur)) return {};
    std::string message = erreur != nullptr ? erreur->message : "erreur inconnue";
    g_clear_error(&erreur);
    return message;
}

}  // namespace kaloma
