#pragma once
// Lecture des comptes collaborateurs tels que le bureau les pousse.

#include "etat_wifi.h"

namespace kaloma {

// Copie du compte sans sel ni empreintes : la seule forme d'un compte qui quitte l'hôte.
Json vueCompte(const Json& compte);
// Premier compte dont l'identifiant, mis en minuscules, vaut `identifiant_minuscules`.
Json* trouverCompteParIdentifiant(EtatWifi& etat, std::string_view identifiant_minuscules);
Json* trouverCompteParId(EtatWifi& etat, std::string_view id);
bool aMotDePasse(const Json& compte);

inline constexpr std::string_view ROLE_PROPRIETAIRE = "proprietaire";

// Rôles connus, écrits exactement ainsi ; toute autre valeur (« Lecteur », absente, un nombre) est Inconnu
// et n'ouvre rien : ni lecture, ni écriture.
enum class Role { Proprietaire, Gestionnaire, Operateur, Lecteur, Inconnu };
Role roleDe(const Json& compte);
// Rôle d'un collaborateur qui peut se connecter par le Wi-Fi (gestionnaire, opérateur, lecteur).
bool estRoleCollaborateur(Role role);
// Compte actif d'un collaborateur : le propriétaire ne se connecte que sur le bureau.
bool peutSeConnecterParWifi(const Json& compte);

}  // namespace kaloma
