#pragma once
// Écrit un fichier entier : le contenu remplace l'ancien d'un seul coup (fichier temporaire voisin
// puis renommage), si bien qu'un échec en cours d'écriture ne détruit jamais la version précédente.

#include <filesystem>
#include <string>
#include <string_view>

namespace kaloma {

// Texte d'erreur du système en cas d'échec, vide sinon.
std::string ecrireFichierEntier(const std::filesystem::path& chemin, std::string_view octets);

}  // namespace kaloma
