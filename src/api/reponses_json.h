#pragma once
#include "reponse.h"

#include <nlohmann/json.hpp>

namespace kaloma {

Reponse reponseJson(std::uint16_t statut, const nlohmann::json& corps);
// {ok: false, erreur: message}
Reponse erreurJson(std::uint16_t statut, std::string_view message);

}  // namespace kaloma
