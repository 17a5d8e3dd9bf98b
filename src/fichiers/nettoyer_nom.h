#pragma once
#include <string>
#include <string_view>

namespace kaloma {

// Nom sûr d'un seul dossier ou fichier : jamais de séparateur de chemin ni de "..".
std::string nettoyerNomDossier(std::string_view texte, std::string_view defaut);

}  // namespace kaloma
