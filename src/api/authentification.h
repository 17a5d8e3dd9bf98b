#pragma once
#include "etat_wifi.h"

#include <optional>

namespace kaloma {

struct Authentification {
    std::optional<Json> compte;  // copie du compte si la session est valide
    std::string erreur;          // message de refus (statut 401) sinon
};

// Vérifie le jeton et avance l'activité de la session (l'appelant tient le verrou).
Authentification authentifierSession(EtatWifi& etat, std::string_view jeton, std::uint64_t maintenant);

}  // namespace kaloma
