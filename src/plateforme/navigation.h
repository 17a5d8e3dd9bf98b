#pragma once
// Garde-fous de la vue web : la navigation ne quitte jamais le schéma de l'application, et les
// téléchargements vont dans le dossier Documents (demandé à l'utilisateur, jamais en silence dans $HOME).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

#include "regles_navigation.h"

namespace kaloma {

struct ReglesNavigation {
    std::string prefixe_autorise;           // ex. "kaloma://localhost/"
    std::filesystem::path dossier_telechargements;  // proposé, ou utilisé d'office sous automatisation
    bool demander = true;                   // false sous automatisation : aucune boîte de dialogue
    GtkWindow* fenetre = nullptr;
};

void installerNavigation(WebKitWebView* vue, WebKitWebContext* contexte, const ReglesNavigation& regles);

}  // namespace kaloma
