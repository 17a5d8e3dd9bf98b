/*
 * Builds the application configuration from its defaults and fills in the window's
 * Content-Security-Policy from the fixed scheme and host. It then checks that the embedded table
 * serves the start page under its exact key before returning the configuration; otherwise only an
 * error text comes back.
 */
#include "configuration.h"

#include "fichiers_embarques.h"

namespace kaloma {

std::string politiqueSecuriteFenetre(const std::string& schema, const std::string& hote) {
    // L'origine propre de la fenêtre sert aussi de canal interne ; puis le serveur local.
    return "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; img-src 'self' data: blob:; "
           "font-src 'self' data:; connect-src 'self' " +
           schema + "://" + hote + " http://127.0.0.1:* http://localhost:*";
}

ConfigurationOuErreur construireConfiguration() {
    ConfigurationApplication configuration;
    configuration.politique_securite = politiqueSecuriteFenetre(configuration.schema, configuration.hote);
    const auto page = tableEmbarquee().chercher(configuration.page_depart);
    // chercher falls back to .html variants and finally to /index.html, so a hit alone proves
    // nothing; the key it returns must equal "/" plus page_depart.
    if (!page || page->chemin != "/" + configuration.page_depart) {
        return {std::nullopt, "la table embarquée ne contient pas " + configuration.page_depart};
    }
    return {std::move(configuration), {}};
}

}  // namespace kaloma
