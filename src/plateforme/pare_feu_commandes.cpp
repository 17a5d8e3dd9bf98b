#include "pare_feu.h"

namespace kaloma {

std::vector<std::string> commandesNetsh(const std::string& programme, std::uint16_t port, bool reseaux_publics) {
    const std::string nom = std::string("name=\"") + NOM_REGLE_PARE_FEU + "\"";
    const std::string cible = "program=\"" + programme + "\"";
    return {
        "advfirewall firewall delete rule " + nom,
        // Refusée ou restée sans réponse, la question du pare-feu laisse des règles de blocage pour notre
        // programme : un blocage l'emporte sur toute autorisation, elles doivent partir aussi.
        "advfirewall firewall delete rule name=all dir=in " + cible,
        "advfirewall firewall add rule " + nom + " dir=in action=allow " + cible + " protocol=TCP localport=" +
            std::to_string(port) + (reseaux_publics ? " profile=private,public" : " profile=private"),
    };
}

std::string refusCheminProgramme(const std::string& programme) {
    if (programme.empty()) return "chemin du programme vide";
    for (const char c : programme) {
        // Entre guillemets, cmd garde tout littéral sauf le guillemet lui-même et les variables « %NOM% ».
        if (c == '"') return "guillemet dans le chemin du programme";
        if (c == '%') return "signe % dans le chemin du programme";
        if (static_cast<unsigned char>(c) < 0x20) return "caractère de contrôle dans le chemin du programme";
    }
    return {};
}

std::string parametresCmdNetsh(const std::string& netsh, const std::vector<std::string>& commandes) {
    // /s : seuls le premier et le dernier guillemet sont retirés, le reste passe tel quel ; « & » enchaîne
    // les commandes même quand la suppression ne trouve aucune règle.
    std::string ligne = "/d /s /c \"";
    for (std::size_t i = 0; i < commandes.size(); ++i) {
        if (i > 0) ligne += " & ";
        ligne += "\"" + netsh + "\" " + commandes[i];
    }
    return ligne + "\"";
}

}  // namespace kaloma
