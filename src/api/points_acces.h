#pragma once
// Les sept points d'accès /api/wifi/. Chacun est appelé verrou tenu et rend sa réponse entière.

#include "etat_wifi.h"
#include "reponse.h"
#include "requete.h"

namespace kaloma {

Reponse repondreInfo(const EtatWifi& etat);
Reponse repondreSel(EtatWifi& etat, const Requete& requete);
Reponse repondreRejoindre(EtatWifi& etat, const Requete& requete);
Reponse repondreConnexion(EtatWifi& etat, const Requete& requete);
Reponse repondreInstantane(ObjetsPartages& objets, const Requete& requete);
Reponse repondreMutation(EtatWifi& etat, const Requete& requete);
Reponse repondreDeconnexion(EtatWifi& etat, const Requete& requete);

// Corps de requête : JSON objet, sinon objet vide.
Json lireCorpsJson(const std::string& corps);

}  // namespace kaloma
