#include "pool.h"

#include "connexion.h"

namespace kaloma {

PoolConnexions::PoolConnexions(std::size_t max_fils, std::size_t max_file) : max_fils_(max_fils), max_file_(max_file) {}

PoolConnexions::~PoolConnexions() {
    {
        std::lock_guard verrou(verrou_);
        arret_ = true;
        file_.clear();
    }
    signal_.notify_all();
    for (auto& fil : fils_) fil.join();
}

bool PoolConnexions::soumettre(Descripteur connexion, std::shared_ptr<const Routeur> routeur) {
    {
        std::lock_guard verrou(verrou_);
        if (file_.size() >= max_file_) return false;
        file_.push_back({std::move(connexion), std::move(routeur)});
        if (inactifs_ < file_.size() && fils_.size() < max_fils_) {
            try {
                fils_.emplace_back([this] { travailler(); });
                ++inactifs_;  // compté inactif jusqu'à ce qu'il prenne un travail
            } catch (const std::system_error&) {
                // Plus de fil possible : les fils existants videront la file.
            }
        }
    }
    signal_.notify_one();
    return true;
}

std::size_t PoolConnexions::nombreFils() const {
    std::lock_guard verrou(verrou_);
    return fils_.size();
}

void PoolConnexions::travailler() {
    std::unique_lock verrou(verrou_);
    for (;;) {
        signal_.wait(verrou, [this] { return arret_ || !file_.empty(); });
        if (arret_) return;
        Travail travail = std::move(file_.front());
        file_.pop_front();
        --inactifs_;
        verrou.unlock();
        servirConnexion(std::move(travail.connexion), *travail.routeur);
        travail.routeur.reset();
        verrou.lock();
        ++inactifs_;
    }
}

}  // namespace kaloma
