/*
 * Runs a fixed set of threads that take tasks from one FIFO queue under a single mutex. soumettre
 * queues a task and wakes one thread, and travailler runs each task with the lock released. The
 * destructor sets arret_, drops queued tasks and joins every thread.
 */
#include "pool.h"

namespace kaloma {

PoolCalcul::PoolCalcul(std::size_t nombre_fils) {
    fils_.reserve(nombre_fils);
    // Threads start in the body, after every member, arret_ included, is initialized.
    for (std::size_t i = 0; i < nombre_fils; ++i) fils_.emplace_back([this] { travailler(); });
}

PoolCalcul::~PoolCalcul() {
    {
        std::lock_guard verrou(verrou_);
        arret_ = true;
        file_.clear();
    }
    signal_.notify_all();
    for (auto& fil : fils_) fil.join();
}

void PoolCalcul::soumettre(std::function<void()> tache) {
    {
        std::lock_guard verrou(verrou_);
        // Once stopping has begun, a submitted task is silently dropped.
        if (arret_) return;
        file_.push_back(std::move(tache));
    }
    signal_.notify_one();
}

void PoolCalcul::travailler() {
    std::unique_lock verrou(verrou_);
    for (;;) {
        signal_.wait(verrou, [this] { return arret_ || !file_.empty(); });
        if (arret_) return;
        auto tache = std::move(file_.front());
        file_.pop_front();
        verrou.unlock();
        try {
            tache();
        } catch (...) {
            // Une tâche ne lève pas ; par prudence, le fil continue.
        }
        // Destroying the task before relocking releases whatever it captured outside the mutex.
        tache = nullptr;
        verrou.lock();
    }
}

}  // namespace kaloma
