/*
 * Answers one text line with one JSON reply for the windowless console. The line is parsed, its
 * command name and arguments are handed to the registry, and the outcome is wrapped as an
 * ok/resultat or ok/erreur object. executerConsole repeats this over an input stream until end of
 * input, flushing each reply, then runs the optional final callback.
 */
#include "console.h"

#include <exception>
#include <istream>
#include <ostream>

namespace kaloma {

namespace {

// Un texte non UTF-8 ne doit pas faire tomber la console : il est remplacé.
std::string versJson(const nlohmann::json& valeur) {
    // Produces compact output; with replace, invalid UTF-8 inside strings becomes a replacement
    // character instead of making dump throw.
    return valeur.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Écrit à la main pour garder l'ordre des clés du protocole ("ok" d'abord).
std::string refus(const std::string& erreur) { return "{\"ok\":false,\"erreur\":" + versJson(erreur) + "}"; }

std::string succes(const nlohmann::json& resultat) { return "{\"ok\":true,\"resultat\":" + versJson(resultat) + "}"; }

}  // namespace

std::string traiterLigneConsole(const RegistreCommandes& registre, std::string_view ligne) {
    // Drops a trailing carriage return so that CRLF input parses like LF input.
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    // This is the non-throwing parse: malformed JSON comes back as a discarded value rather than
    // as an exception.
    nlohmann::json requete = nlohmann::json::parse(ligne, nullptr, false);
    if (requete.is_discarded() || !requete.is_object()) return refus("Ligne illisible : objet JSON attendu");
    const auto commande = requete.find("commande");
    if (commande == requete.end() || !commande->is_string()) {
        return refus("Ligne illisible : clé \"commande\" (texte) attendue");
    }
    const auto arguments = requete.find("arguments");
    // A missing "arguments" key is passed as an empty object, while an explicit null is passed
    // through and the registry treats it as empty.
    const nlohmann::json vide = nlohmann::json::object();
    try {
        const ResultatCommande r = registre.appeler(commande->get<std::string>(), arguments == requete.end() ? vide : *arguments);
        if (!r.ok) return refus(r.erreur);
        return succes(r.resultat);
    } catch (const std::exception& e) {
        return refus(std::string("Erreur interne : ") + e.what());
    }
}

void executerConsole(const RegistreCommandes& registre, std::istream& entree, std::ostream& sortie,
                     const std::function<void()>& a_la_fin) {
    std::string ligne;
    while (std::getline(entree, ligne)) {
        sortie << traiterLigneConsole(registre, ligne) << '\n' << std::flush;
    }
    if (a_la_fin) a_la_fin();
}

}  // namespace kaloma
