#pragma once
// Registre des commandes de l'hôte : le même sert le pont de la fenêtre et la console sans fenêtre.
//
// Forme exacte :
//   - `enregistrer(nom, schema, execution)` : un nom enregistré deux fois lève std::logic_error (erreur de démarrage).
//   - `appeler(nom, arguments)` : vérifie d'abord le schéma (clé manquante, type faux), puis exécute ;
//     ne lève jamais. Des arguments `null` valent un objet vide.
//   - Textes de refus : "Commande inconnue : <nom>", "Arguments invalides : objet JSON attendu",
//     "Argument manquant : <clé>", "Argument invalide : <clé> (texte attendu)",
//     "Argument invalide : <clé> (booléen attendu)", "Argument invalide : <clé> (entier de 0 à 65535 attendu)",
//     "Erreur interne de la commande <nom> : <message>" si l'exécution lève malgré tout.
//   - `resultat` vaut une chaîne JSON (résultat texte) ou null (commande sans résultat).
// Sûr entre fils une fois les enregistrements terminés (lecture seule ensuite).

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kaloma {

enum class TypeArgument { Texte, Booleen, Port };  // Port = entier non signé sur 16 bits

struct ResultatCommande {
    bool ok = false;
    nlohmann::json resultat;  // chaîne JSON ou null
    std::string erreur;

    static ResultatCommande texte(std::string valeur);
    static ResultatCommande rien();
    static ResultatCommande echec(std::string message);
};

using SchemaArguments = std::vector<std::pair<std::string, TypeArgument>>;
using ExecutionCommande = std::function<ResultatCommande(const nlohmann::json& arguments)>;

class RegistreCommandes {
public:
    void enregistrer(std::string nom, SchemaArguments schema, ExecutionCommande execution);
    ResultatCommande appeler(const std::string& nom, const nlohmann::json& arguments) const;
    bool contient(const std::string& nom) const;

private:
    struct Commande {
        SchemaArguments schema;
        ExecutionCommande execution;
    };
    std::map<std::string, Commande, std::less<>> commandes_;
};

// Refus éventuel d'un objet d'arguments selon un schéma ; vide si les arguments conviennent.
std::string verifierArguments(const SchemaArguments& schema, const nlohmann::json& arguments);

}  // namespace kaloma
