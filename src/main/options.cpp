/*
 * Arguments are read left to right. Each one is examined even after an error, but only the first
 * error message is kept.
 */
#include "options.h"

#include <string_view>

namespace kaloma {

Options lireOptions(const std::vector<std::string>& arguments) {
    Options options;
    const auto erreur = [&options](std::string texte) {
        if (options.erreur.empty()) options.erreur = std::move(texte);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--headless") options.sans_fenetre = true;
        else if (argument == "--automation") options.automatisation = true;
        else if (argument == "--navigateur" || argument.starts_with("--navigateur=")) {
            // "--navigateur chemin" takes the next argument and "--navigateur=chemin" the text
            // after "="; a bare "--navigateur" at the end, or an empty value, is an error.
            const bool colle = argument != "--navigateur";
            if (!colle && i + 1 < arguments.size()) options.navigateur = arguments[++i];
            else if (colle) options.navigateur = argument.substr(std::string_view("--navigateur=").size());
            if (options.navigateur.empty()) erreur("Option --navigateur : chemin du navigateur attendu");
        } else {
            erreur("Option inconnue : " + argument);
        }
    }
    return options;
}

}  // namespace kaloma
