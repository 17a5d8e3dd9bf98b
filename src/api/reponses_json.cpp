/*
 * Wraps a JSON value into a typed response, and erreurJson builds on reponseJson so every error
 * body has the same shape.
 */
#include "reponses_json.h"

#include "lecture_json.h"

namespace kaloma {

Reponse reponseJson(std::uint16_t statut, const nlohmann::json& corps) {
    return Reponse::texte(statut, TYPE_JSON, versTexteJson(corps));
}

Reponse erreurJson(std::uint16_t statut, std::string_view message) {
    return reponseJson(statut, nlohmann::json{{"ok", false}, {"erreur", message}});
}

}  // namespace kaloma
