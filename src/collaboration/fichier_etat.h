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
// Écrit le fichier entier et de façon atomique (fichier temporaire voisin puis renommage), par l'écriture
// différée de l'état : au plus une fois par seconde. Seules les sessions vivantes y vont. Échecs silencieux.
void sauverEtatWifi(const EtatWifi& etat);
// Comme sauverEtatWifi, puis attend que le fichier soit écrit (révocations : un arrêt brutal ne les perd pas).
void sauverEtatWifiAussitot(const EtatWifi& etat);

}  // namespace kaloma
