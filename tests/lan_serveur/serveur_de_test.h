#pragma once
// Serveur réel sur un port libre, avec une petite table de fichiers et une API factice qui renvoie ce qu'elle a reçu.

#include "serveur.h"

#include <atomic>
#include <map>

namespace kaloma::tests {

inline const std::string PAGE_TEST = "<html><head><title>t</title></head><body>ok</body></html>";
// Plus gros que le tampon d'envoi maximal du noyau (4 Mo) : un lecteur lent force des envois partiels.
// Chaque ligne porte son numéro : un décalage faux se voit.
const std::string& grosScript();

std::optional<FichierTrouve> chercherDansPetiteTable(std::string_view chemin);

struct ServeurDeTest {
    std::atomic<bool> actif{false};
    ServeurLan serveur{actif};
    std::uint16_t port = 0;

    ServeurDeTest();
    ~ServeurDeTest() { actif.store(false); }
};

}  // namespace kaloma::tests
