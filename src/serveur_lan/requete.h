#pragma once
// Lecture d'une tête de requête : fonction pure sur des octets, testable par morceaux et fuzzable sans socket.

#include "limites.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kaloma {

struct Requete {
    std::string methode;
    std::string chemin;   // chemin décodé
    std::string requete;  // texte après "?", non décodé
    std::string jeton;    // jeton « Bearer », éventuellement vide
    std::string corps;
    std::string adresse_client;  // adresse IP du client (vide si inconnue) : clé du ralentissement des essais
    // En-têtes lus pour le pont de la fenêtre navigateur (rognés, vides si absents).
    std::string hote;         // Host
    std::string origine;      // Origin
    std::string jeton_pont;   // X-Kaloma-Jeton
    bool entete_double = false;  // un de ces trois en-têtes répété : la requête n'est pas fiable
    bool corps_tronque = false;  // Content-Length au-delà du plafond : seul le début du corps est lu
};

enum class IssueEntete { Complete, Incomplete, TropGrande, Malformee };

struct EnteteAnalysee {
    IssueEntete issue = IssueEntete::Incomplete;
    Requete requete;                   // sans corps ; rempli seulement si Complete
    std::uint64_t longueur_corps = 0;  // Content-Length lu, plafonné
    std::size_t fin_entete = 0;        // position juste après "\r\n\r\n"
};

// `tampon` : tous les octets reçus jusqu'ici depuis le début de la connexion ; le corps annoncé est plafonné
// à `taille_max_corps`.
EnteteAnalysee analyserEntete(std::string_view tampon, std::uint64_t taille_max_corps = TAILLE_MAX_CORPS);

// Règles d'une ligne d'en-tête, exposées pour les tests.
// Longueur annoncée, plafonnée à `plafond` ; 0 si illisible.
std::uint64_t lireLongueurContenu(std::string_view valeur, std::uint64_t plafond = TAILLE_MAX_CORPS);
// Jeton d'une valeur « Authorization » déjà rognée ; vide si ce n'est pas un jeton « Bearer ».
std::string lireJetonBearer(std::string_view valeur);

}  // namespace kaloma
