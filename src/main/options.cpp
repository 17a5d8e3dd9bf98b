#include "options.h"

namespace kaloma {

Options lireOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (const auto& argument : arguments) {
        if (argument == "--headless") options.sans_fenetre = true;
        else if (argument == "--automation") options.automatisation = true;
        else if (options.erreur.empty()) options.erreur = "Option inconnue : " + argument;
    }
    return options;
}

}  // namespace kaloma
