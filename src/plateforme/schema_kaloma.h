#pragma once
// Schéma kaloma://localhost/ : sert la table embarquée à la fenêtre. L'origine ne change jamais
// (la base du navigateur y est attachée) et la page est un contexte sûr (WebCrypto).

#include <webkit2/webkit2.h>

#include "configuration.h"

namespace kaloma {

void installerSchemaKaloma(WebKitWebContext* contexte, const ConfigurationApplication& configuration);

// Adresse complète d'une page de l'application, ex. "kaloma://localhost/index.html".
std::string adresseApplication(const ConfigurationApplication& configuration, const std::string& page);

}  // namespace kaloma
