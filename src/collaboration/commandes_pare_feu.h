#pragma once
// Commandes du pare-feu pour le partage sur le réseau local : etat_pare_feu, autoriser_pare_feu.

#include "pare_feu.h"
#include "registre_commandes.h"

#include <nlohmann/json.hpp>

namespace kaloma {

// {autorise: true|false|"inconnu"|"sans_objet", profil, regle_bloquante}
nlohmann::json etatPareFeuJson(const EtatPareFeu& etat);

void enregistrerCommandesPareFeu(RegistreCommandes& registre);

}  // namespace kaloma
