#include "schema_kaloma.h"

#include <memory>

#include "fichiers_embarques.h"

namespace kaloma {

namespace {

void repondreEchec(WebKitURISchemeRequest* requete, int statut, const char* texte) {
    // A length of -1 makes the stream measure the NUL-terminated text; a null destroy function
    // leaves the literal untouched.
    GInputStream* flux = g_memory_input_stream_new_from_data(texte, -1, nullptr);
    WebKitURISchemeResponse* reponse = webkit_uri_scheme_response_new(flux, static_cast<gint64>(strlen(texte)));
    webkit_uri_scheme_response_set_status(reponse, static_cast<guint>(statut), nullptr);
    webkit_uri_scheme_response_set_content_type(reponse, "text/plain; charset=utf-8");
    webkit_uri_scheme_request_finish_with_response(requete, reponse);
    g_object_unref(reponse);
    g_object_unref(flux);
}

// Free function for the GBytes: deleting the heap shared_ptr drops one reference to the cached
// string.
void libererOctets(gpointer octets) { delete static_cast<std::shared_ptr<const std::string>*>(octets); }

void servir(WebKitURISchemeRequest* requete, gpointer donnees) {
    const auto* configuration = static_cast<const ConfigurationApplication*>(donnees);
    const gchar* uri = webkit_uri_scheme_request_get_uri(requete);
    // Seul l'hôte fixe est servi : une autre origine n'aurait pas la même base.
    const std::string attendu = configuration->schema + "://" + configuration->hote + "/";
    if (uri == nullptr || !std::string_view(uri).starts_with(attendu)) {
        repondreEchec(requete, 404, "Introuvable");
        return;
    }
    const gchar* chemin = webkit_uri_scheme_request_get_path(requete);
    // A missing path is looked up as "/".
    auto fichier = chercherFichierEmbarque(chemin != nullptr ? chemin : "/");
    if (!fichier) {
        repondreEchec(requete, 404, "Introuvable");
        return;
    }
    // Les octets restent partagés avec le cache, sans copie.
    auto* garde = new std::shared_ptr<const std::string>(fichier->octets);
    GBytes* octets = g_bytes_new_with_free_func((*garde)->data(), (*garde)->size(), libererOctets, garde);
    GInputStream* flux = g_memory_input_stream_new_from_bytes(octets);
    WebKitURISchemeResponse* reponse =
        webkit_uri_scheme_response_new(flux, static_cast<gint64>(fichier->octets->size()));
    webkit_uri_scheme_response_set_status(reponse, 200, nullptr);
    webkit_uri_scheme_response_set_content_type(reponse, fichier->type_contenu.c_str());
    // Poser des en-têtes les remplace tous : le type de contenu y est donc repris.
    SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(entetes, "Content-Type", fichier->type_contenu.c_str());
    soup_message_headers_append(entetes, "Cache-Control", "no-cache");
    // The Content-Security-Policy header is sent only with HTML documents.
    if (fichier->type_contenu.starts_with("text/html")) {
        soup_message_headers_append(entetes, "Content-Security-Policy", configuration->politique_securite.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(reponse, entetes);  // prend possession des en-têtes
    webkit_uri_scheme_request_finish_with_response(requete, reponse);
    // Releases the local references once the request is finished; the response keeps whatever it
    // still needs.
    g_object_unref(reponse);
    g_object_unref(flux);
    g_bytes_unref(octets);
}

}  // namespace

// The callback data is a gpointer, hence the const_cast; servir only reads it, and the null
// destroy notify means the context never frees the configuration.
void installerSchemaKaloma(WebKitWebContext* contexte, const ConfigurationApplication& configuration) {
    webkit_web_context_register_uri_scheme(contexte, configuration.schema.c_str(), servir,
                                           const_cast<ConfigurationApplication*>(&configuration), nullptr);
    WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
    webkit_security_manager_register_uri_scheme_as_secure(securite, configuration.schema.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, configuration.schema.c_str());
}

std::string adresseApplication(const ConfigurationApplication& configuration, const std::string& page) {
    // page is appended as it is: "/index.html" would produce a double slash after the host.
    return configuration.schema + "://" + configuration.hote + "/" + page;
}

}  // namespace kaloma
