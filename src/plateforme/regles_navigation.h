#pragma once
// Règles pures de la navigation et des téléchargements (sans GTK, testables seules).

#include <filesystem>
#include <string>

namespace kaloma {

// Vrai si l'adresse appartient à l'application (ses pages, ses blobs, un cadre vide).
bool adresseAutorisee(const std::string& adresse, const std::string& prefixe_autorise);

// Nom libre dans le dossier : "nom.ext", sinon "nom (2).ext", "nom (3).ext"...
std::filesystem::path cheminLibre(const std::filesystem::path& dossier, const std::string& nom);

}  // namespace kaloma
