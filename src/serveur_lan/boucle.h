#pragma once
// Boucle des connexions : accepte, lit les requêtes et écrit les réponses sans jamais attendre un client.
// Un client muet, lent à envoyer ou lent à lire n'occupe qu'une place de connexion, jamais un fil.
// Les fichiers sont servis par la boucle ; les requêtes d'API passent par les fils de calcul,
// qui prennent le verrou de l'état, rendent la réponse et le relâchent avant toute écriture.

#include "pool.h"
#include "routage.h"
#include "systeme.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace kaloma {

// Partagé par les boucles d'une même période de marche.
struct ContexteBoucles {
    ContexteBoucles(std::atomic<bool>& actif_, std::shared_ptr<const Aiguillage> routeur_, PoolCalcul& pool_,
                    std::size_t max_connexions_)
        : actif(actif_), routeur(std::move(routeur_)), pool(pool_), max_connexions(max_connexions_) {}

    std::atomic<bool>& actif;
    std::shared_ptr<const Aiguillage> routeur;
    PoolCalcul& pool;
    const std::size_t max_connexions;
    std::atomic<std::size_t> ouvertes{0};
};

// Tourne tant que le drapeau de marche est vrai (réveil au moins toutes les 30 ms), puis ferme
// toutes ses connexions. L'écoute est partagée : elle se ferme quand la dernière boucle la lâche.
void executerBoucle(std::shared_ptr<ContexteBoucles> contexte, std::shared_ptr<Descripteur> ecoute) noexcept;

}  // namespace kaloma
