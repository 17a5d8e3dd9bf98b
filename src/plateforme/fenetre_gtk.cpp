/*
 * Runs the GTK and WebKitGTK window. It starts GTK, takes the single-instance lock, and builds a
 * web context with the app's own data and cache folders, the kaloma scheme and the command bridge.
 * It then places a web view in one top-level window and blocks in gtk_main until that window is
 * destroyed. A Coquille on executerFenetre's stack is the state shared by every signal callback
 * through their user data; fenetre becomes null once the window is destroyed. Closing goes through
 * the page first: delete-event, try_close, the beforeunload question, then close and destroy.
 */
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "dossiers.h"
#include "fenetre.h"
#include "fichiers_embarques.h"
#include "instance_unique.h"
#include "navigation.h"
#include "pont_commandes.h"
#include "schema_kaloma.h"

namespace kaloma {

std::span<const FichierSource> entreesIcones();

namespace {

constexpr const char* NOM_APPLICATION_AUTOMATISATION = "kaloma-ptme";
// Rôle de la fenêtre de la question avant de quitter (les tests la trouvent par lui).
constexpr const char* ROLE_QUESTION_FERMETURE = "question-fermeture";

struct Coquille {
    const ConfigurationApplication& configuration;
    GtkWidget* fenetre = nullptr;
    WebKitWebView* vue = nullptr;
    // Monotonic time, in microseconds, of the last end of the page process; 0 until the first one.
    gint64 dernier_plantage_us = 0;
    // Set by the first close click, and cleared again when the page keeps the user.
    bool fermeture_demandee = false;
};

GList* chargerIcones(const ConfigurationApplication& configuration) {
    static const TableEmbarquee icones(entreesIcones());
    GList* liste = nullptr;
    for (const auto& nom : configuration.icones) {
        // Icons are looked up by file name only, as "/name", and a hit is used only when its path
        // equals that key exactly.
        const std::string cle = "/" + std::filesystem::path(nom).filename().string();
        const auto fichier = icones.chercher(cle);
        if (!fichier || fichier->chemin != cle) continue;
        GdkPixbufLoader* chargeur = gdk_pixbuf_loader_new();
        if (gdk_pixbuf_loader_write(chargeur, reinterpret_cast<const guchar*>(fichier->octets->data()),
                                    fichier->octets->size(), nullptr) &&
            gdk_pixbuf_loader_close(chargeur, nullptr)) {
            // The pixbuf gets its own reference because unreffing the loader below would drop it;
            // the caller frees the list with g_list_free_full. A file that fails to decode is
            // skipped.
            liste = g_list_append(liste, g_object_ref(gdk_pixbuf_loader_get_pixbuf(chargeur)));
        } else {
            gdk_pixbuf_loader_close(chargeur, nullptr);
        }
        g_object_unref(chargeur);
    }
    return liste;
}

// WebKitWebDriver demande une vue : c'est la vue principale, créée pour l'automatisation.
WebKitWebView* vuePourAutomatisation(WebKitAutomationSession*, gpointer donnees) {
    return static_cast<Coquille*>(donnees)->vue;
}

void automatisationDemarree(WebKitWebContext*, WebKitAutomationSession* session, gpointer donnees) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    // Sessions see the name kaloma-ptme with version 1.0.0, and any view they ask for is the main
    // view.
    webkit_application_info_set_name(info, NOM_APPLICATION_AUTOMATISATION);
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(vuePourAutomatisation), donnees);
}

// window.close() de la page (ou fin de session WebDriver) : la fenêtre se ferme.
void vueFermee(WebKitWebView*, gpointer donnees) {
    auto* coquille = static_cast<Coquille*>(donnees);
    if (coquille->fenetre != nullptr) gtk_widget_destroy(coquille->fenetre);
}

// Bouton de fermeture : la page est d'abord consultée (beforeunload), puis ferme la vue si elle le veut.
// Un second clic ferme sans la consulter : une page figée ne doit jamais empêcher de quitter.
gboolean fermetureDemandee(GtkWidget*, GdkEvent*, gpointer donnees) {
    auto* coquille = static_cast<Coquille*>(donnees);
    // Returning TRUE stops GTK from destroying the window so that the page can answer first. On a
    // second click, FALSE lets the default handler destroy it.
    if (coquille->fermeture_demandee) return FALSE;
    coquille->fermeture_demandee = true;
    // If the page accepts, WebKit emits close and vueFermee destroys the window.
    webkit_web_view_try_close(coquille->vue);
    return TRUE;
}

// La page demande confirmation avant de quitter (des données n'ont pas été sauvegardées) : question en français.
gboolean dialogueScript(WebKitWebView*, WebKitScriptDialog* dialogue, gpointer donnees) {
    // Alerts, prompts and the other dialog types return FALSE and keep WebKit's default handling.
    if (webkit_script_dialog_get_dialog_type(dialogue) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
    auto* coquille = static_cast<Coquille*>(donnees);
    GtkWidget* boite = gtk_message_dialog_new(GTK_WINDOW(coquille->fenetre), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                              GTK_BUTTONS_NONE, "Sauvegarder avant de quitter ?");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(boite), "%s",
                                             "Des fiches ont changé depuis la dernière sauvegarde.");
    gtk_window_set_title(GTK_WINDOW(boite), coquille->configuration.titre.c_str());
    gtk_window_set_role(GTK_WINDOW(boite), ROLE_QUESTION_FERMETURE);
    // Raccourcis Alt+Q et Alt+S ; Entrée choisit « Sauvegarder ».
    gtk_dialog_add_buttons(GTK_DIALOG(boite), "_Quitter sans sauvegarder", GTK_RESPONSE_REJECT, "_Sauvegarder",
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(boite), GTK_RESPONSE_ACCEPT);
    // gtk_dialog_run blocks in a nested loop until a button is chosen or the dialog is dismissed.
    const gint reponse = gtk_dialog_run(GTK_DIALOG(boite));
    gtk_widget_destroy(boite);
    // Only "Quitter sans sauvegarder" confirms leaving; closing the box or pressing Escape counts
    // as staying.
    const bool quitter = reponse == GTK_RESPONSE_REJECT;
    webkit_script_dialog_confirm_set_confirmed(dialogue, quitter);
    // La page reste : le prochain clic sur fermer la consultera de nouveau (elle ne redemande pas).
    if (!quitter) coquille->fermeture_demandee = false;
    return TRUE;
}

void fenetreDetruite(GtkWidget*, gpointer donnees) {
    // Clearing fenetre stops arretDemande and the instance listener from touching a freed widget.
    // Quitting the loop returns control to executerFenetre.
    static_cast<Coquille*>(donnees)->fenetre = nullptr;
    gtk_main_quit();
}

// Le processus de la page s'est arrêté : on recharge (les données sont dans la base, pas dans la page),
// sauf s'il vient de s'arrêter à l'instant, pour ne pas boucler.
void pagePlantee(WebKitWebView* vue, WebKitWebProcessTerminationReason raison, gpointer donnees) {
    auto* coquille = static_cast<Coquille*>(donnees);
    const gint64 maintenant = g_get_monotonic_time();
    // The page reloads only if more than 10 s (10,000,000 µs) have passed since the last end. The
    // first end compares against 0, so it reloads. The time is stored on every end, so ends less
    // than 10 s apart leave the page unloaded.
    const bool rechargement = maintenant - coquille->dernier_plantage_us > 10 * G_USEC_PER_SEC;
    g_warning("Processus de la page arrêté (raison %d)%s", static_cast<int>(raison),
              rechargement ? " : rechargement" : "");
    coquille->dernier_plantage_us = maintenant;
    if (rechargement) webkit_web_view_reload(vue);
}

// Arrêt demandé par le système (SIGTERM, Ctrl+C) : fermeture normale, comme par la fenêtre.
gboolean arretDemande(gpointer donnees) {
    auto* coquille = static_cast<Coquille*>(donnees);
    if (coquille->fenetre != nullptr) gtk_widget_destroy(coquille->fenetre);
    // G_SOURCE_CONTINUE keeps the handler in place until executerFenetre removes it. A signal that
    // arrives after the window is gone does nothing.
    return G_SOURCE_CONTINUE;
}

WebKitWebContext* creerContexte(const std::filesystem::path& dossier_donnees) {
    // Page storage and cache sit in two subfolders of the application data folder.
    const std::string donnees = (dossier_donnees / "vue-web").string();
    const std::string cache = (dossier_donnees / "cache-vue-web").string();
    WebKitWebsiteDataManager* gestionnaire = webkit_website_data_manager_new(
        "base-data-directory", donnees.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* contexte = webkit_web_context_new_with_website_data_manager(gestionnaire);
    // The local reference is dropped once the context has been built on the manager.
    g_object_unref(gestionnaire);
    return contexte;
}

}  // namespace

IssueFenetre executerFenetre(const ConfigurationApplication& configuration, const RegistreCommandes& registre,
                             const OptionsFenetre& options) {
    if (!gtk_init_check(nullptr, nullptr)) {
        return {IssueFenetre::Etat::Echec, "aucun affichage graphique disponible (DISPLAY ou WAYLAND_DISPLAY)"};
    }
    const std::filesystem::path dossier_donnees = dossierDonneesApplication(configuration.identifiant);
    // The lock is taken before any window exists. A second launch either raises the first window
    // or reports it, then returns without showing anything.
    InstanceUnique instance(dossier_donnees);
    switch (instance.acquerir()) {
        case InstanceUnique::Etat::Acquise: break;
        case InstanceUnique::Etat::AutreRamenee: return {IssueFenetre::Etat::DejaOuverte, MESSAGE_FENETRE_RAMENEE};
        case InstanceUnique::Etat::AutreOuverte: return {IssueFenetre::Etat::DejaOuverte, MESSAGE_FENETRE_DEJA_OUVERTE};
        case InstanceUnique::Etat::Erreur: return {IssueFenetre::Etat::Echec, instance.erreur()};
    }

    Coquille coquille{configuration};
    WebKitWebContext* contexte = creerContexte(dossier_donnees);
    installerSchemaKaloma(contexte, configuration);
    // Automation stays off unless asked for. Only then may WebKitWebDriver start sessions, which
    // automatisationDemarree binds to the main view.
    if (options.automatisation) {
        webkit_web_context_set_automation_allowed(contexte, TRUE);
        g_signal_connect(contexte, "automation-started", G_CALLBACK(automatisationDemarree), &coquille);
    }

    // The bridge lives on this stack, so it stays valid for the whole of gtk_main, while the page
    // can call commands.
    PontCommandes pont(registre);
    WebKitUserContentManager* contenu = webkit_user_content_manager_new();
    pont.installer(contenu);

    coquille.vue = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte, "user-content-manager",
                                                contenu, "is-controlled-by-automation",
                                                options.automatisation ? TRUE : FALSE, nullptr));
    g_object_unref(contenu);
    WebKitSettings* reglages = webkit_web_view_get_settings(coquille.vue);
    // Developer tools are off, and scripts cannot open windows by themselves.
    webkit_settings_set_enable_developer_extras(reglages, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(reglages, FALSE);

    coquille.fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* fenetre = GTK_WINDOW(coquille.fenetre);
    gtk_widget_set_name(coquille.fenetre, configuration.etiquette_fenetre.c_str());
    gtk_window_set_role(fenetre, configuration.etiquette_fenetre.c_str());
    gtk_window_set_title(fenetre, configuration.titre.c_str());
    gtk_window_set_default_size(fenetre, configuration.largeur, configuration.hauteur);
    GdkGeometry limites{};
    limites.min_width = configuration.largeur_min;
    limites.min_height = configuration.hauteur_min;
    gtk_window_set_geometry_hints(fenetre, nullptr, &limites, GDK_HINT_MIN_SIZE);
    if (GList* icones = chargerIcones(configuration)) {
        gtk_window_set_icon_list(fenetre, icones);
        g_list_free_full(icones, g_object_unref);
    }
    gtk_container_add(GTK_CONTAINER(coquille.fenetre), GTK_WIDGET(coquille.vue));

    // The third field is true only when automation is off.
    const ReglesNavigation regles{adresseApplication(configuration, ""),
                                  options.dossier_telechargements, !options.automatisation, fenetre};
    installerNavigation(coquille.vue, contexte, regles);
    g_signal_connect(coquille.vue, "close", G_CALLBACK(vueFermee), &coquille);
    g_signal_connect(coquille.vue, "script-dialog", G_CALLBACK(dialogueScript), &coquille);
    g_signal_connect(coquille.fenetre, "delete-event", G_CALLBACK(fermetureDemandee), &coquille);
    g_signal_connect(coquille.vue, "web-process-terminated", G_CALLBACK(pagePlantee), &coquille);
    g_signal_connect(coquille.fenetre, "destroy", G_CALLBACK(fenetreDetruite), &coquille);

    // Termination, interrupt and hang-up signals all destroy the window through arretDemande,
    // without asking the page.
    const guint signaux[] = {g_unix_signal_add(SIGTERM, arretDemande, &coquille),
                             g_unix_signal_add(SIGINT, arretDemande, &coquille),
                             g_unix_signal_add(SIGHUP, arretDemande, &coquille)};
    // When another launch calls on this instance, the window is brought to the front if it still
    // exists.
    instance.ecouter([&coquille] {
        if (coquille.fenetre != nullptr) gtk_window_present(GTK_WINDOW(coquille.fenetre));
    });

    webkit_web_view_load_uri(coquille.vue, adresseApplication(configuration, configuration.page_depart).c_str());
    gtk_widget_show_all(coquille.fenetre);
    gtk_main();

    // After the loop, the signal sources are removed first, because they point at coquille, which
    // is about to go out of scope. a_la_fermeture runs next, and the context reference is released
    // last.
    for (const guint source : signaux) g_source_remove(source);
    if (options.a_la_fermeture) options.a_la_fermeture();
    g_object_unref(contexte);
    return {IssueFenetre::Etat::Terminee, {}};
}

}  // namespace kaloma
