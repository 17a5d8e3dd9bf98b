/*
 * Runs the program's binary as a child process with --headless and talks to it one JSON line at a
 * time. The constructor wires the child's stdin and stdout to pipes, copies the parent environment
 * with LOCALAPPDATA and the caller's variables put in place of any existing ones, and records the
 * pid. `commande` writes one request line, then reads into `tampon_` until a full reply line is
 * there. `terminer` closes the child's input, waits for it to exit and kills it after ten seconds.
 * `DossierTemporaire` and `resultat` are small helpers that the scenario tests use with it.
 */
#include "processus_hote.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kaloma::tests {

ProcessusHote::ProcessusHote(const std::string& donnees_locales, const std::vector<std::string>& environnement) {
    int vers_enfant[2];
    int depuis_enfant[2];
    // O_CLOEXEC keeps the unused pipe ends out of the child, because dup2 onto 0 and 1 clears the
    // flag only on the copies. Without it the child would hold the write end of its own stdin, and
    // closing `entree_` would never give it end of file.
    if (::pipe2(vers_enfant, O_CLOEXEC) != 0 || ::pipe2(depuis_enfant, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, vers_enfant[0], 0);
    posix_spawn_file_actions_adddup2(&actions, depuis_enfant[1], 1);
    std::vector<std::string> env;
    // A parent variable is dropped when it starts with the "NAME=" prefix of LOCALAPPDATA or of
    // any added entry. For example, an added "PORT=9" removes an inherited "PORT=1". An added
    // entry with no '=' gives npos+1 = 0, which is an empty prefix that matches every variable.
    const auto remplacee = [&](std::string_view variable) {
        if (variable.starts_with("LOCALAPPDATA=")) return true;
        for (const auto& ajout : environnement) {
            if (variable.starts_with(ajout.substr(0, ajout.find('=') + 1))) return true;
        }
        return false;
    };
    for (char** e = environ; *e; ++e) {
        if (remplacee(*e)) continue;
        env.emplace_back(*e);
    }
    env.push_back("LOCALAPPDATA=" + donnees_locales);
    env.insert(env.end(), environnement.begin(), environnement.end());
    // The pointers in `envp` point into the strings in `env`, so `env` must not change before
    // posix_spawn has read them.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // KALOMA_BINAIRE_HOTE : un autre hôte à piloter par la même console (l'exe Windows sous Wine).
    const char* autre = std::getenv("KALOMA_BINAIRE_HOTE");
    std::string binaire = autre != nullptr && *autre != '\0' ? autre : KALOMA_BINAIRE;
    std::string option = "--headless";
    char* argv[] = {binaire.data(), option.data(), nullptr};
    if (::posix_spawn(&pid_, binaire.c_str(), &actions, nullptr, argv, envp.data()) != 0) throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    ::close(vers_enfant[0]);
    ::close(depuis_enfant[1]);
    // The parent keeps only the write end of the child's stdin and the read end of its stdout.
    entree_ = vers_enfant[1];
    sortie_ = depuis_enfant[0];
}

ProcessusHote::~ProcessusHote() { terminer(); }

nlohmann::json ProcessusHote::commande(const std::string& nom, const nlohmann::json& arguments) {
    const std::string ligne = nlohmann::json{{"commande", nom}, {"arguments", arguments}}.dump() + "\n";
    if (::write(entree_, ligne.data(), ligne.size()) != static_cast<ssize_t>(ligne.size())) throw std::runtime_error("écriture console");
    // There is one 20-second deadline for the whole command, not one for each read.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // Bytes read past a newline stay in `tampon_`, so a reply that arrives early is returned
        // by the next call.
        if (const auto nl = tampon_.find('\n'); nl != std::string::npos) {
            const std::string reponse = tampon_.substr(0, nl);
            tampon_.erase(0, nl + 1);
            return nlohmann::json::parse(reponse);
        }
        pollfd p{sortie_, POLLIN, 0};
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now()).count();
        if (reste <= 0 || ::poll(&p, 1, static_cast<int>(reste)) <= 0) throw std::runtime_error("console muette");
        char morceau[65536];
        const ssize_t n = ::read(sortie_, morceau, sizeof morceau);
        // A read of 0 means the child closed its stdout.
        if (n <= 0) throw std::runtime_error("console fermée");
        tampon_.append(morceau, static_cast<std::size_t>(n));
    }
}

int ProcessusHote::terminer() {
    // `pid_` is set to -1 at the end, so a second call returns -1 at once; this also covers the
    // call from the destructor after an explicit `terminer`.
    if (pid_ < 0) return -1;
    ::close(entree_);
    int statut = 0;
    int code = -1;
    bool fini = false;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fini && std::chrono::steady_clock::now() < fin) {
        fini = ::waitpid(pid_, &statut, WNOHANG) == pid_;
        if (!fini) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (fini) {
        // A child ended by a signal, or one that had to be killed, gives -1.
        code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
    } else {
        ::kill(pid_, SIGKILL);  // notre propre enfant, jamais récolté : son pid est encore le sien
        ::waitpid(pid_, &statut, 0);
    }
    ::close(sortie_);
    pid_ = -1;
    return code;
}

DossierTemporaire::DossierTemporaire(const std::string& prefixe)
    : chemin(std::filesystem::temp_directory_path() / (prefixe + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(chemin);
}

DossierTemporaire::~DossierTemporaire() {
    std::error_code e;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(chemin, e);
}

nlohmann::json resultat(const nlohmann::json& reponse) {
    // EXPECT rather than ASSERT: a failed command is reported, but the test keeps going. A string
    // result is JSON text and is parsed again.
    EXPECT_EQ(reponse["ok"], true) << reponse;
    return reponse["resultat"].is_string() ? nlohmann::json::parse(reponse["resultat"].get<std::string>()) : reponse["resultat"];
}

}  // namespace kaloma::tests
