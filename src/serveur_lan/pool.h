#pragma once
// Quelques fils de calcul pour les requêtes d'API : elles prennent le verrou de l'état et ne doivent pas
// arrêter la boucle des connexions. Aucun fil de calcul ne touche une socket : il rend une réponse, c'est tout.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kaloma {

class PoolCalcul {
public:
    explicit PoolCalcul(std::size_t nombre_fils);
    ~PoolCalcul();  // abandonne les tâches en attente, attend la fin des tâches en cours
    PoolCalcul(const PoolCalcul&) = delete;
    PoolCalcul& operator=(const PoolCalcul&) = delete;

    void soumettre(std::function<void()> tache);
    std::size_t nombreFils() const { return fils_.size(); }

private:
    void travailler();

    std::mutex verrou_;
    std::condition_variable signal_;
    std::deque<std::function<void()>> file_;
    std::vector<std::thread> fils_;
    bool arret_ = false;
};

}  // namespace kaloma
