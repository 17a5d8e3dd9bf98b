#pragma once
// Noms sous lesquels le serveur du réseau local accepte d'être joint. Une page d'un autre site qui fait
// pointer son propre nom vers le poste (rebond DNS) envoie ce nom dans Host : elle n'obtient rien.

#include <string>
#include <string_view>
#include <vector>

namespace kaloma {

// Noms propres du poste, en minuscules : nom d'hôte et nom d'hôte + ".local" (vide si le nom est inconnu).
std::vector<std::string> nomsDuPoste(std::string_view nom_hote);

// Host (avec ou sans port) : adresse IP littérale, "localhost" ou un des noms du poste.
bool hoteAccepte(std::string_view hote, const std::vector<std::string>& noms_poste);
// Origin, quand elle est là, doit désigner exactement le même hôte et port que Host (schéma http).
bool origineConforme(std::string_view origine, std::string_view hote);

}  // namespace kaloma
