#pragma once
// Fils de service des connexions, en nombre borné, créés à la demande et gardés ensuite.
// Une connexion lente n'occupe qu'un fil ; les autres sont servies par les fils restants.

#include "routage.h"
#include "systeme.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kaloma {

class PoolConnexions {
public:
    PoolConnexions(std::size_t max_fils, std::size_t max_file);
    ~PoolConnexions();  // ferme les connexions en attente, attend les fils
    PoolConnexions(const PoolConnexions&) = delete;
    PoolConnexions& operator=(const PoolConnexions&) = delete;

    // Faux si la file est pleine (la connexion est alors fermée sans réponse).
    bool soumettre(Descripteur connexion, std::shared_ptr<const Routeur> routeur);
    std::size_t nombreFils() const;

private:
    struct Travail {
        Descripteur connexion;
        std::shared_ptr<const Routeur> routeur;
    };
    void travailler();

    const std::size_t max_fils_;
    const std::size_t max_file_;
    mutable std::mutex verrou_;
    std::condition_variable signal_;
    std::deque<Travail> file_;
    std::vector<std::thread> fils_;
    std::size_t inactifs_ = 0;
    bool arret_ = false;
};

}  // namespace kaloma
