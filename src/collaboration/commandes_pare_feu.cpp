/*
 * Registers the two firewall commands and turns the firewall state into JSON. The text values
 * "oui" and "non" become booleans, while any other text passes through unchanged as a string.
 */
#include "commandes_pare_feu.h"

namespace kaloma {

nlohmann::json etatPareFeuJson(const EtatPareFeu& etat) {
    nlohmann::json autorise = etat.autorise;
    if (etat.autorise == "oui") autorise = true;
    else if (etat.autorise == "non") autorise = false;
    return {{"autorise", autorise}, {"profil", etat.profil}, {"regle_bloquante", etat.regle_bloquante}};
}

void enregistrerCommandesPareFeu(RegistreCommandes& registre) {
    registre.enregistrer("etat_pare_feu", {{"port", TypeArgument::Port}}, [](const nlohmann::json& a) {
        // Reads the state for the given port and returns it as serialized JSON text.
        return ResultatCommande::texte(etatPareFeuJson(lireEtatPareFeu(a["port"].get<std::uint16_t>())).dump());
    });
    // Après l'autorisation, l'état est relu : la réponse dit ce que le pare-feu laisse vraiment passer.
    registre.enregistrer("autoriser_pare_feu", {{"port", TypeArgument::Port}, {"reseaux_publics", TypeArgument::Booleen}},
                         [](const nlohmann::json& a) {
                             const auto port = a["port"].get<std::uint16_t>();
                             // Port 0 is refused before any firewall change is attempted.
                             if (port == 0) return ResultatCommande::echec("Port du partage invalide : 0");
                             // An empty string means the rule was added; any other text is
                             // returned as the failure message.
                             const std::string erreur = autoriserDansPareFeu(port, a["reseaux_publics"].get<bool>());
                             if (!erreur.empty()) return ResultatCommande::echec(erreur);
                             // The state is read again after the change, so the reply reflects
                             // what the firewall now reports.
                             return ResultatCommande::texte(etatPareFeuJson(lireEtatPareFeu(port)).dump());
                         });
}

}  // namespace kaloma
