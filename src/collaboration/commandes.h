#pragma once
// Les six commandes de la collaboration, appelables sans registre (tests) ; chacune ne lève jamais.

#include "etat_wifi.h"

#include <optional>

namespace kaloma {

struct IssueCommande {
    bool ok = true;
    std::optional<std::string> texte;  // texte JSON compact du résultat, s'il y en a un
    std::string erreur;
};

IssueCommande demarrerServeurWifi(ObjetsPartages& objets, const FonctionRecherche& chercher, std::uint16_t port,
                                  const std::string& snapshotJson);
IssueCommande arreterServeurWifi(ObjetsPartages& objets);
IssueCommande etatServeurWifi(ObjetsPartages& objets);
IssueCommande majSnapshotWifi(ObjetsPartages& objets, const std::string& snapshotJson);
IssueCommande tirerMutationsWifi(ObjetsPartages& objets);
IssueCommande revoquerSessionWifi(ObjetsPartages& objets, const std::string& token);
// Révoque toutes les sessions d'un coup (appareil perdu, équipe changée) ; {ok, revoquees}.
IssueCommande revoquerToutesSessionsWifi(ObjetsPartages& objets);
// Le propriétaire lève l'attente d'un compte retenu par trop d'essais faux ; rend l'état du serveur.
IssueCommande leverBlocageWifi(ObjetsPartages& objets, const std::string& identifiant);

}  // namespace kaloma
