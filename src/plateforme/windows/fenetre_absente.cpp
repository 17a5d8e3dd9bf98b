#include "fenetre.h"

namespace kaloma {

// La fenêtre de Windows vient avec le navigateur en mode application ; en attendant, la console seule.
IssueFenetre executerFenetre(const ConfigurationApplication&, const RegistreCommandes&, const OptionsFenetre&) {
    return {IssueFenetre::Etat::Echec,
            "la fenêtre n'est pas encore disponible sous Windows ; lancez kaloma-ptme.exe --headless"};
}

}  // namespace kaloma
