/*
 * Implements the command registry. Commands are registered under a unique name with an argument
 * schema and a handler. appeler looks up the name, checks the arguments against the schema in
 * order, then runs the handler, turning any exception into a failure result. The ResultatCommande
 * factories build the three reply shapes: text, null and error.
 */
#include "registre_commandes.h"

#include <cstdint>
#include <exception>
#include <stdexcept>

namespace kaloma {

ResultatCommande ResultatCommande::texte(std::string valeur) {
    return {true, nlohmann::json(std::move(valeur)), {}};
}

ResultatCommande ResultatCommande::rien() { return {true, nullptr, {}}; }

ResultatCommande ResultatCommande::echec(std::string message) { return {false, nullptr, std::move(message)}; }

namespace {

bool estPort(const nlohmann::json& valeur) {
    // A JSON integer may be stored unsigned or signed, and both kinds are range-checked: 8080
    // passes, while -1 and 70000 fail. Floating values such as 80.0 are refused.
    if (valeur.is_number_unsigned()) return valeur.get<std::uint64_t>() <= 65535;
    if (valeur.is_number_integer()) {
        const auto n = valeur.get<std::int64_t>();
        return n >= 0 && n <= 65535;
    }
    return false;
}

std::string refusType(const std::string& cle, TypeArgument type) {
    switch (type) {
        case TypeArgument::Texte: return "Argument invalide : " + cle + " (texte attendu)";
        case TypeArgument::Booleen: return "Argument invalide : " + cle + " (booléen attendu)";
        case TypeArgument::Port: return "Argument invalide : " + cle + " (entier de 0 à 65535 attendu)";
    }
    // Reached only for an enumerator value outside the three handled.
    return "Argument invalide : " + cle;
}

bool typeConvient(const nlohmann::json& valeur, TypeArgument type) {
    switch (type) {
        case TypeArgument::Texte: return valeur.is_string();
        case TypeArgument::Booleen: return valeur.is_boolean();
        case TypeArgument::Port: return estPort(valeur);
    }
    return false;
}

}  // namespace

std::string verifierArguments(const SchemaArguments& schema, const nlohmann::json& arguments) {
    if (arguments.is_null()) {
        // Null arguments satisfy only an empty schema; otherwise the first schema key is reported
        // as missing.
        if (schema.empty()) return {};
        return "Argument manquant : " + schema.front().first;
    }
    if (!arguments.is_object()) return "Arguments invalides : objet JSON attendu";
    // Keys are checked in schema order and the first problem found is returned. Keys absent from
    // the schema are ignored.
    for (const auto& [cle, type] : schema) {
        const auto trouve = arguments.find(cle);
        if (trouve == arguments.end()) return "Argument manquant : " + cle;
        if (!typeConvient(*trouve, type)) return refusType(cle, type);
    }
    return {};
}

void RegistreCommandes::enregistrer(std::string nom, SchemaArguments schema, ExecutionCommande execution) {
    // Unlike appeler, a duplicate registration throws, so the conflict surfaces at startup.
    if (commandes_.contains(nom)) throw std::logic_error("Commande enregistrée deux fois : " + nom);
    commandes_.emplace(std::move(nom), Commande{std::move(schema), std::move(execution)});
}

bool RegistreCommandes::contient(const std::string& nom) const { return commandes_.contains(nom); }

ResultatCommande RegistreCommandes::appeler(const std::string& nom, const nlohmann::json& arguments) const {
    const auto trouvee = commandes_.find(nom);
    if (trouvee == commandes_.end()) return ResultatCommande::echec("Commande inconnue : " + nom);
    const auto& commande = trouvee->second;
    // Schema errors are returned before the handler runs, so handlers may read required keys with
    // get without checking them.
    if (auto refus = verifierArguments(commande.schema, arguments); !refus.empty()) {
        return ResultatCommande::echec(std::move(refus));
    }
    // Aucune exception ne doit sortir d'une commande : l'hôte ne meurt jamais d'un appel.
    try {
        // Handlers always receive an object, because null becomes {}.
        const nlohmann::json objet = arguments.is_null() ? nlohmann::json::object() : arguments;
        return commande.execution(objet);
    } catch (const std::exception& e) {
        return ResultatCommande::echec("Erreur interne de la commande " + nom + " : " + e.what());
    } catch (...) {
        return ResultatCommande::echec("Erreur interne de la commande " + nom + " : exception inconnue");
    }
}

}  // namespace kaloma
