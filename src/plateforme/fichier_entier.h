#pragma once
// Écrit un fichier entier : le contenu remplace l'ancien d'un seul coup (fichier temporaire voisin
// puis renommage), si bien qu'un échec en cours d'écriture ne détruit jamais la version précédente.

#include <filesystem>
#include <string>
#include <string_view>

namespace kaloma {

enum class Lecteurs { Tous, ProprietaireSeul };

// Texte d'erreur du système en cas d'échec, vide sinon. `ProprietaireSeul` (fichiers qui gardent des secrets) :
// le fichier naît lisible par son seul propriétaire, sans fenêtre où il le serait par d'autres.
std::string ecrireFichierEntier(const std::filesystem::path& chemin, std::string_view octets, Lecteurs lecteurs = Lecteurs::Tous);

}  // namespace kaloma
