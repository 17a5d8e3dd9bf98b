#pragma once
#include "etat_wifi.h"

#include <filesystem>
#include <optional>

namespace kaloma {

// Données locales + "KALOMA" + identifiant du paquet nettoyé + "wifi_state.json" ; rien sans dossier de données locales.
std::optional<std::filesystem::path> cheminFichierEtat(const EtatWifi& etat);
// Sessions non révoquées et non expirées, identifiants appliqués, révision (la plus grande). Rien n'est changé
// en cas d'échec ; faux quand le fichier existe mais ne peut être lu (à signaler), vrai sinon (absent compris).
bool chargerEtatWifi(EtatWifi& etat);
// Écrit le fichier entier et de façon atomique (fichier temporaire voisin puis renommage). Échecs silencieux.
void sauverEtatWifi(const EtatWifi& etat);

}  // namespace kaloma
