#pragma once
// Chemin absolu préfixé de "\\?\" : les API en UTF-16 acceptent alors plus de 260 caractères.
// En-tête interne à la couche Windows.

#include <filesystem>
#include <string>

namespace kaloma {

std::wstring cheminLong(const std::filesystem::path& chemin);

}  // namespace kaloma
