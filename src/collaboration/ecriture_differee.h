#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace kaloma {

// Écriture du fichier d'état au plus une fois par intervalle : une rafale de connexions ne réécrit pas le
// fichier à chaque fois. Le dernier contenu déposé est toujours écrit, au plus tard à la destruction.
class EcritureDifferee {
public:
    explicit EcritureDifferee(std::chrono::milliseconds intervalle = std::chrono::seconds(1));
    ~EcritureDifferee();  // écrit ce qui attend
    EcritureDifferee(const EcritureDifferee&) = delete;
    EcritureDifferee& operator=(const EcritureDifferee&) = delete;

    // Écrit tout de suite si la dernière écriture date d'au moins un intervalle, sinon à sa fin.
    void deposer(std::filesystem::path chemin, std::string texte);
    // Écrit maintenant ce qui attend.
    void vider();
    std::size_t ecritures() const;

private:
    void boucle();
    void ecrireSousVerrou(std::unique_lock<std::mutex>& verrou);

    const std::chrono::milliseconds intervalle_;
    mutable std::mutex verrou_;
    std::condition_variable signal_;
    std::optional<std::pair<std::filesystem::path, std::string>> en_attente_;
    std::chrono::steady_clock::time_point derniere_{};
    std::size_t ecritures_ = 0;
    bool ecriture_en_cours_ = false;
    bool arret_ = false;
    std::thread fil_;
};

}  // namespace kaloma
