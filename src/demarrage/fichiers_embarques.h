#pragma once
// Fichiers du client embarqués dans le binaire (compressés : Brotli sous Linux, zlib sous Windows) et leur recherche par chemin.
// Utilisé par la fenêtre (schéma kaloma://) et par le serveur du réseau local ; sûr entre fils.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "table_embarquee.h"

namespace kaloma {

struct FichierTrouve {
    std::string chemin;        // clé trouvée dans la table, avec le "/" initial (ex. "/index.html")
    std::string type_contenu;  // ex. "text/html; charset=utf-8"
    std::shared_ptr<const std::string> octets;  // contenu décompressé
};

class TableEmbarquee {
public:
    explicit TableEmbarquee(std::span<const FichierSource> entrees);

    // Règles : un "/" final retiré, décodage des "%XX", un "/" initial retiré, vide → "index.html" ;
    // puis chemin, chemin + ".html", chemin + "/index.html", enfin "index.html".
    std::optional<FichierTrouve> chercher(std::string_view chemin) const;
    std::size_t taille() const { return entrees_.size(); }

private:
    std::optional<FichierTrouve> ouvrir(const std::string& cle) const;

    std::map<std::string, FichierSource, std::less<>> entrees_;
    // Décompressé une seule fois par contenu (deux clés peuvent partager les mêmes octets).
    mutable std::mutex verrou_;
    mutable std::map<const char*, std::shared_ptr<const std::string>> decompresses_;
    mutable std::map<std::string, std::string, std::less<>> types_;
};

// La table compilée dans le binaire.
const TableEmbarquee& tableEmbarquee();
std::optional<FichierTrouve> chercherFichierEmbarque(std::string_view chemin);

// Outils purs, exposés pour les tests.
std::string normaliserCheminEmbarque(std::string_view chemin);
std::string typeContenu(std::string_view chemin, std::string_view octets);

}  // namespace kaloma
