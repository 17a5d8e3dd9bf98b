/*
 * Coalesces state-file writes. deposer keeps only the latest path and text. It writes on the
 * caller's thread when no write is running and the last write is at least one interval old;
 * otherwise a background thread waits for the deadline. Every field is guarded by verrou_, while
 * the disk write itself runs with the lock released. The destructor stops the thread and then
 * flushes whatever is still pending.
 */
#include "ecriture_differee.h"

#include "fichier_entier.h"

namespace kaloma {

namespace {

void ecrireEtat(const std::filesystem::path& chemin, const std::string& texte) {
    try {
        // Des jetons vivants : dossier et fichier lisibles par le seul utilisateur.
        if (!creerDossiersPrives(chemin.parent_path()).empty()) return;
        ecrireFichierEntier(chemin, texte, Lecteurs::ProprietaireSeul);
    } catch (...) {
        // Les échecs du fichier d'état ne sont jamais signalés.
    }
}

}  // namespace

EcritureDifferee::EcritureDifferee(std::chrono::milliseconds intervalle) : intervalle_(intervalle) {}

EcritureDifferee::~EcritureDifferee() {
    {
        std::lock_guard garde(verrou_);
        arret_ = true;
    }
    signal_.notify_all();
    if (fil_.joinable()) fil_.join();
    vider();
}

void EcritureDifferee::deposer(std::filesystem::path chemin, std::string texte) {
    std::unique_lock verrou(verrou_);
    // A new deposit replaces any pending one, so of five deposits within one interval only the
    // last text is written.
    en_attente_.emplace(std::move(chemin), std::move(texte));
    // With a one-second interval and a last write 300 ms ago, the text waits; 1.2 s after the last
    // write it is written right here on the caller's thread.
    if (!ecriture_en_cours_ && std::chrono::steady_clock::now() - derniere_ >= intervalle_) {
        ecrireSousVerrou(verrou);
        return;
    }
    // The thread is created lazily on the first deferred deposit and then lives until destruction.
    if (!fil_.joinable() && !arret_) fil_ = std::thread([this] { boucle(); });
    signal_.notify_all();
}

void EcritureDifferee::vider() {
    std::unique_lock verrou(verrou_);
    // Waits for a write in flight, so the flush never overlaps it or loses its turn.
    signal_.wait(verrou, [this] { return !ecriture_en_cours_; });
    if (en_attente_) ecrireSousVerrou(verrou);
}

std::size_t EcritureDifferee::ecritures() const {
    std::lock_guard garde(verrou_);
    return ecritures_;
}

// Appelé verrou tenu ; l'écriture elle-même se fait sans lui.
void EcritureDifferee::ecrireSousVerrou(std::unique_lock<std::mutex>& verrou) {
    auto travail = std::move(*en_attente_);
    en_attente_.reset();
    // While the lock is dropped, this flag makes deposer defer and vider wait. derniere_ is set
    // before the write, so the interval counts from its start.
    ecriture_en_cours_ = true;
    derniere_ = std::chrono::steady_clock::now();
    verrou.unlock();
    ecrireEtat(travail.first, travail.second);
    verrou.lock();
    ecriture_en_cours_ = false;
    ++ecritures_;
    // Wakes vider and the loop, which both wait for a write to end.
    signal_.notify_all();
}

void EcritureDifferee::boucle() {
    std::unique_lock verrou(verrou_);
    while (true) {
        signal_.wait(verrou, [this] { return arret_ || (en_attente_ && !ecriture_en_cours_); });
        if (arret_) return;  // le destructeur écrit ce qui reste
        // With the last write at t and a one-second interval, a deposit at t+0.4 s sleeps until
        // t+1 s, then loops to recheck before writing.
        const auto echeance = derniere_ + intervalle_;
        if (std::chrono::steady_clock::now() < echeance) {
            // Returns early only on stop; otherwise it times out at the deadline.
            signal_.wait_until(verrou, echeance, [this] { return arret_; });
            continue;
        }
        ecrireSousVerrou(verrou);
    }
}

}  // namespace kaloma
