#pragma once
// Table de routage du serveur local et service des fichiers du client.

#include "contenu_noyau.h"
#include "fichiers_embarques.h"
#include "reponse.h"
#include "requete.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace kaloma {

enum class RouteApi { Info, Salt, Rejoindre, Login, Snapshot, Mutate, Logout };

// Route d'API pour cette méthode et ce chemin décodé (comparaisons exactes), sinon rien.
std::optional<RouteApi> routeApi(std::string_view methode, std::string_view chemin);

using FonctionRecherche = std::function<std::optional<FichierTrouve>(std::string_view)>;
// Le gestionnaire d'API rend sa réponse par `repondre`, appelé exactement une fois (sur un fil de calcul).
using GestionnaireApi = std::function<void(RouteApi, const Requete&, const Repondre&)>;

// Ce que la boucle demande à une table de routage : le serveur du réseau local et le serveur de la page
// de la fenêtre navigateur partagent la boucle, chacun avec ses routes.
class Aiguillage {
public:
    virtual ~Aiguillage() = default;
    // Vrai si la requête doit être traitée par un fil de calcul (elle peut attendre un verrou ou le disque).
    virtual bool surFilDeCalcul(const Requete& requete) const = 0;
    // Traite une requête lue et écrit exactement une réponse.
    virtual void traiter(const Requete& requete, const Repondre& repondre) const = 0;
    // Corps le plus long accepté ; au-delà, la requête arrive marquée `corps_tronque`.
    virtual std::uint64_t tailleMaxCorps() const;
    // Réponse donnée sur la seule tête (Host, Origin, jeton), avant de lire un octet du corps ; rien pour continuer.
    // Un refus ici ne coûte pas la mémoire d'un corps envoyé par qui n'a pas le droit de parler.
    virtual std::optional<Reponse> refusAvantCorps(const Requete& requete, std::uint64_t longueur_corps) const;
};

inline constexpr std::string_view MARQUEUR_COLLABORATEUR = R"(<meta name="kaloma-wifi-host" content="1" />)";

// Ajoute le marqueur du mode collaborateur à la page.
std::string marquerPage(std::string_view page);

class Routeur : public Aiguillage {
public:
    Routeur(FonctionRecherche chercher, GestionnaireApi api);

    bool surFilDeCalcul(const Requete& requete) const override;
    void traiter(const Requete& requete, const Repondre& repondre) const override;
    std::optional<Reponse> refusAvantCorps(const Requete& requete, std::uint64_t longueur_corps) const override;
    Reponse servirStatique(std::string_view chemin) const;

private:
    Reponse servirPage() const;
    // La copie du noyau d'un gros fichier, faite à la première demande puis gardée tant que la table rend les mêmes octets.
    std::shared_ptr<const ContenuNoyau> contenuNoyau(const std::string& chemin, const Morceau& octets) const;

    FonctionRecherche chercher_;
    GestionnaireApi api_;
    const std::vector<std::string> noms_poste_;
    // La page marquée est recalculée seulement si la table rend d'autres octets.
    mutable std::mutex verrou_page_;
    mutable const std::string* source_page_ = nullptr;
    mutable Morceau page_source_gardee_;
    mutable Morceau page_marquee_;
    mutable std::mutex verrou_noyau_;
    mutable std::map<std::string, std::shared_ptr<const ContenuNoyau>, std::less<>> noyaux_;
};

}  // namespace kaloma
