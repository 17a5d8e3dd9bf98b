#pragma once
// Écrit un fichier entier : le contenu remplace l'ancien d'un seul coup (fichier temporaire voisin
// puis renommage), si bien qu'un échec en cours d'écriture ne détruit jamais la version précédente.

#include <filesystem>
#include <string>
#include <string_view>

namespace kaloma {

enum class Lecteurs { Tous, ProprietaireSeul };

// Texte d'erreur du système en cas d'échec, vide sinon. `ProprietaireSeul` (tout ce que l'application écrit
// pour l'utilisateur : listes, PDF, sauvegardes, jetons) : sous Linux, le fichier naît en 0600 quel que soit
// le masque, sans fenêtre où un autre utilisateur le lirait. Sous Windows, le fichier hérite des droits du
// dossier du profil (lisible par son seul propriétaire).
std::string ecrireFichierEntier(const std::filesystem::path& chemin, std::string_view octets,
                                Lecteurs lecteurs = Lecteurs::ProprietaireSeul);

// Crée le dossier et ses parents manquants ; sous Linux chaque dossier créé l'est en 0700 (le masque de
// l'utilisateur ne peut pas l'ouvrir plus). Un fichier ordinaire à sa place est une erreur. Texte d'erreur, vide sinon.
std::string creerDossiersPrives(const std::filesystem::path& dossier);
// Sous Linux, ramène le dossier de l'application à 0700 (ses anciens fichiers deviennent illisibles pour les
// autres) ; rien sous Windows.
void restreindreDossier(const std::filesystem::path& dossier);

}  // namespace kaloma
