/*
 * Makes the WebKitGTK view follow only navigations whose address passes adresseAutorisee against
 * the rules' allowed prefix, and refuses every new window. Downloads go to the rules' download
 * folder, either through a GTK save dialog or to the path that cheminLibre returns.
 * installerNavigation connects the view and context signals, and each download that starts gets
 * its own destination and failure handlers. Every handler receives the same ReglesNavigation
 * pointer, so that object must outlive the view and the context.
 */
#include "navigation.h"

#include <system_error>

namespace kaloma {

namespace fs = std::filesystem;

namespace {

// Returning TRUE tells WebKit the decision was taken here; FALSE leaves it to WebKit's default
// handling.
gboolean decider(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer donnees) {
    const auto* regles = static_cast<const ReglesNavigation*>(donnees);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;  // réponses : comportement par défaut (affichage ou téléchargement)
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* adresse = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request with no URI counts as not allowed, so it is refused and logged as "(vide)".
    const bool autorisee = adresse != nullptr && adresseAutorisee(adresse, regles->prefixe_autorise);
    // Une nouvelle fenêtre n'est jamais ouverte ; une navigation hors de l'application est refusée.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !autorisee) {
        g_message("Navigation refusée : %s", adresse != nullptr ? adresse : "(vide)");
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    webkit_policy_decision_use(decision);
    return TRUE;
}

// Demande où enregistrer, en partant du dossier Documents de l'application ; vide si l'utilisateur renonce.
std::string demanderDestination(const ReglesNavigation& regles, const std::string& nom) {
    GtkWidget* dialogue = gtk_file_chooser_dialog_new("Enregistrer le fichier", regles.fenetre,
                                                      GTK_FILE_CHOOSER_ACTION_SAVE, "_Annuler", GTK_RESPONSE_CANCEL,
                                                      "_Enregistrer", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* choix = GTK_FILE_CHOOSER(dialogue);
    gtk_file_chooser_set_do_overwrite_confirmation(choix, TRUE);
    gtk_file_chooser_set_current_folder(choix, regles.dossier_telechargements.c_str());
    gtk_file_chooser_set_current_name(choix, nom.c_str());
    std::string destination;
    // gtk_dialog_run blocks in a nested main loop until the user answers; any response other than
    // accept leaves destination empty.
    if (gtk_dialog_run(GTK_DIALOG(dialogue)) == GTK_RESPONSE_ACCEPT) {
        gchar* chemin = gtk_file_chooser_get_filename(choix);
        if (chemin != nullptr) destination = chemin;
        g_free(chemin);
    }
    gtk_widget_destroy(dialogue);
    return destination;
}

gboolean deciderDestination(WebKitDownload* telechargement, gchar* nom_suggere, gpointer donnees) {
    const auto* regles = static_cast<const ReglesNavigation*>(donnees);
    std::error_code e;
    // A failure to create the folder is swallowed through the error_code; the dialog or
    // cheminLibre still runs afterwards.
    fs::create_directories(regles->dossier_telechargements, e);
    const std::string nom = nom_suggere != nullptr && *nom_suggere != '\0' ? nom_suggere : "telechargement";
    // Le nom suggéré vient de la page : seul son dernier élément compte.
    std::string nom_sur = fs::path(nom).filename().string();
    if (nom_sur.empty() || nom_sur == "." || nom_sur == "..") nom_sur = "telechargement";
    std::string destination = regles->demander ? demanderDestination(*regles, nom_sur)
                                               : cheminLibre(regles->dossier_telechargements, nom_sur).string();
    // An empty destination means the user cancelled. The download is cancelled, and returning TRUE
    // stops WebKit from picking its own path.
    if (destination.empty()) {
        webkit_download_cancel(telechargement);
        return TRUE;
    }
    gchar* uri = g_filename_to_uri(destination.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
        webkit_download_cancel(telechargement);
        return TRUE;
    }
    // Without the dialog, overwriting stays off, so an existing file makes the download fail
    // instead of being replaced.
    webkit_download_set_allow_overwrite(telechargement, regles->demander);  // écrasement déjà confirmé
    webkit_download_set_destination(telechargement, uri);
    g_free(uri);
    return TRUE;
}

void echecTelechargement(WebKitDownload*, GError* erreur, gpointer) {
    g_warning("Téléchargement impossible : %s", erreur != nullptr ? erreur->message : "erreur inconnue");
}

void telechargementDemarre(WebKitWebContext*, WebKitDownload* telechargement, gpointer donnees) {
    // The failure handler reads no rules, so it gets no user data.
    g_signal_connect(telechargement, "decide-destination", G_CALLBACK(deciderDestination), donnees);
    g_signal_connect(telechargement, "failed", G_CALLBACK(echecTelechargement), nullptr);
}

}  // namespace

void installerNavigation(WebKitWebView* vue, WebKitWebContext* contexte, const ReglesNavigation& regles) {
    // GLib user data is a non-const gpointer; the handlers only read the rules through a const
    // pointer.
    auto* donnees = const_cast<ReglesNavigation*>(&regles);
    g_signal_connect(vue, "decide-policy", G_CALLBACK(decider), donnees);
    g_signal_connect(contexte, "download-started", G_CALLBACK(telechargementDemarre), donnees);
}

}  // namespace kaloma
