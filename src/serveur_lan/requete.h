#pragma once
// Lecture d'une tête de requête : fonction pure sur des octets, testable par morceaux et fuzzable sans socket.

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
};

enum class IssueEntete { Complete, Incomplete, TropGrande, Malformee };

struct EnteteAnalysee {
    IssueEntete issue = IssueEntete::Incomplete;
    Requete requete;                   // sans corps ; rempli seulement si Complete
    std::uint64_t longueur_corps = 0;  // Content-Length lu, plafonné
    std::size_t fin_entete = 0;        // position juste après "\r\n\r\n"
};

// `tampon` : tous les octets reçus jusqu'ici depuis le début de la connexion.
EnteteAnalysee analyserEntete(std::string_view tampon);

// Règles d'une ligne d'en-tête, exposées pour les tests.
std::uint64_t lireLongueurContenu(std::string_view valeur);
// Jeton d'une valeur « Authorization » déjà rognée ; vide si ce n'est pas un jeton « Bearer ».
std::string lireJetonBearer(std::string_view valeur);

}  // namespace kaloma
