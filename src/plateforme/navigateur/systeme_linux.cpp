// Fenêtre navigateur sous Linux : processus par posix_spawn, canal d'instance de la fenêtre GTK, signaux.

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "instance_unique.h"
#include "systeme_navigateur.h"

// Passed to posix_spawnp so the browser inherits the host's environment.
extern char** environ;

namespace kaloma {

// --- Processus ---

struct ProcessusNavigateur::Etat {
    // Shared through shared_ptr by the object and its waiting thread; the thread keeps its own
    // reference.
    pid_t pid = -1;
    std::string erreur;
    std::mutex verrou;
    std::condition_variable fini_signal;
    bool fini = false;  // processus récolté : son pid ne doit plus servir
    std::thread attente;
};

// argv is the executable, then the arguments, then a null terminator. The const_cast only fits the
// spawn signature; the strings live until the call returns.
ProcessusNavigateur::ProcessusNavigateur(const std::string& executable, const std::vector<std::string>& arguments,
                                         std::function<void()> a_la_fin)
    : etat_(std::make_shared<Etat>()) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Le navigateur a son propre groupe : un Ctrl+C dans le terminal arrive à l'hôte, qui le ferme proprement.
    posix_spawnattr_t attributs;
    posix_spawnattr_init(&attributs);
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETPGROUP);
    // Group 0 means the child becomes leader of a new group whose id is its own pid.
    posix_spawnattr_setpgroup(&attributs, 0);
    // Searches PATH when the name has no slash. The return value is the error number itself, not
    // errno.
    const int code = ::posix_spawnp(&etat_->pid, executable.c_str(), nullptr, &attributs, argv.data(), environ);
    posix_spawnattr_destroy(&attributs);
    // On failure pid is reset to -1 so lance() is false, no waiting thread is started, and
    // erreur() holds the message.
    if (code != 0) {
        etat_->pid = -1;
        etat_->erreur = "navigateur « " + executable + " » impossible à lancer : " + std::strerror(code);
        return;
    }
    // Reaps the child, retrying waitpid after signal interruptions, then marks fini and wakes
    // terminer. a_la_fin runs on this thread.
    etat_->attente = std::thread([etat = etat_, a_la_fin = std::move(a_la_fin)] {
        int statut = 0;
        while (::waitpid(etat->pid, &statut, 0) < 0 && errno == EINTR) {
        }
        {
            std::lock_guard garde(etat->verrou);
            etat->fini = true;
        }
        etat->fini_signal.notify_all();
        if (a_la_fin) a_la_fin();
    });
}

ProcessusNavigateur::~ProcessusNavigateur() { terminer(); }

// True only after a successful spawn, even once the process has ended.
bool ProcessusNavigateur::lance() const { return etat_->pid > 0; }
const std::string& ProcessusNavigateur::erreur() const { return etat_->erreur; }

// SIGTERM first and up to 5 s for the child to be reaped; after that SIGKILL and an unbounded
// wait. Signals are sent only while fini is false.
void ProcessusNavigateur::terminer() {
    if (!lance()) return;
    {
        std::unique_lock verrou(etat_->verrou);
        if (!etat_->fini) {
            ::kill(etat_->pid, SIGTERM);
            if (!etat_->fini_signal.wait_for(verrou, std::chrono::seconds(5), [this] { return etat_->fini; })) {
                ::kill(etat_->pid, SIGKILL);
                etat_->fini_signal.wait(verrou, [this] { return etat_->fini; });
            }
        }
    }
    // Joined here, whether the child was stopped now or had already ended.
    if (etat_->attente.joinable()) etat_->attente.join();
}

bool ramenerFenetreX11(pid_t pid);

// The argument is unused on Linux. Holding the lock keeps fini from changing while the X11 lookup
// uses the pid.
bool ProcessusNavigateur::ramenerFenetre(const std::function<std::vector<std::string>()>&) {
    std::lock_guard garde(etat_->verrou);
    return lance() && !etat_->fini && ramenerFenetreX11(etat_->pid);
}

// --- Instance unique : le canal de la fenêtre GTK, servi par un fil qui fait tourner son contexte GLib ---

struct InstanceNavigateur::Interne {
    explicit Interne(const std::filesystem::path& dossier) : instance(dossier) {}
    InstanceUnique instance;
    GMainContext* contexte = nullptr;
    GMainLoop* boucle = nullptr;
    std::thread fil;
    std::string erreur;
};

InstanceNavigateur::InstanceNavigateur(const std::filesystem::path& dossier_donnees)
    : interne_(std::make_unique<Interne>(dossier_donnees)) {}

InstanceNavigateur::~InstanceNavigateur() {
    // Non-null only if ecouter ran; otherwise there is no thread or GLib object to release.
    if (interne_->boucle != nullptr) {
        // Arrêt déposé dans le contexte : il agit même si la boucle n'a pas encore commencé à tourner.
        GSource* arret = g_idle_source_new();
        g_source_set_callback(
            arret,
            [](gpointer boucle) {
                g_main_loop_quit(static_cast<GMainLoop*>(boucle));
                return G_SOURCE_REMOVE;
            },
            interne_->boucle, nullptr);
        g_source_attach(arret, interne_->contexte);
        g_source_unref(arret);
        // The loop and context are released only after the thread ends, so they are never freed
        // while in use.
        interne_->fil.join();
        g_main_loop_unref(interne_->boucle);
        g_main_context_unref(interne_->contexte);
    }
}

InstanceNavigateur::Etat InstanceNavigateur::acquerir() {
    switch (interne_->instance.acquerir()) {
        case InstanceUnique::Etat::Acquise: return Etat::Acquise;
        case InstanceUnique::Etat::AutreRamenee: return Etat::AutreRamenee;
        case InstanceUnique::Etat::AutreOuverte: return Etat::AutreOuverte;
        case InstanceUnique::Etat::Erreur: break;
    }
    // Only the error case copies the message, so erreur() reflects the last failed acquerir.
    interne_->erreur = interne_->instance.erreur();
    return Etat::Erreur;
}

const std::string& InstanceNavigateur::erreur() const { return interne_->erreur; }

void InstanceNavigateur::ecouter(std::function<void()> ramener) {
    interne_->contexte = g_main_context_new();
    interne_->boucle = g_main_loop_new(interne_->contexte, FALSE);
    std::mutex verrou;
    std::condition_variable pret;
    bool ecoute = false;
    // The thread makes the context its default before the instance listens, so the instance's
    // sources attach to this loop.
    interne_->fil = std::thread([this, &verrou, &pret, &ecoute, ramener = std::move(ramener)]() mutable {
        // Le service de la prise s'attache au contexte du fil qui l'ouvre.
        g_main_context_push_thread_default(interne_->contexte);
        interne_->instance.ecouter(std::move(ramener));
        {
            std::lock_guard garde(verrou);
            ecoute = true;
        }
        pret.notify_all();
        g_main_loop_run(interne_->boucle);
        g_main_context_pop_thread_default(interne_->contexte);
    });
    std::unique_lock attente(verrou);
    // Returns only once instance.ecouter has finished on the thread, so the caller knows the
    // channel is listening.
    pret.wait(attente, [&ecoute] { return ecoute; });
}

// --- Signaux : le gestionnaire écrit dans un tube, un fil appelle l'arrêt ---

namespace {

std::mutex verrou_arret;
std::function<void()> arret_demande;
// -1 means the pipe has not been created yet.
int tube_arret[2] = {-1, -1};

// Does nothing but write one byte to the pipe; the callback itself runs later on the reader
// thread.
void surSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(tube_arret[1], &c, 1);
}

}  // namespace

// Each call replaces the callback. The pipe, reader thread and handlers are set up only on the
// first call with a non-empty function; an empty one just clears it.
void surArretDemande(std::function<void()> arreter) {
    std::lock_guard garde(verrou_arret);
    arret_demande = std::move(arreter);
    if (tube_arret[0] >= 0 || !arret_demande) return;
    // O_CLOEXEC keeps both ends out of spawned processes such as the browser.
    if (::pipe2(tube_arret, O_CLOEXEC) != 0) return;
    std::thread([] {
        char c;
        // Each byte read runs the current callback under verrou_arret. The loop continues after
        // EINTR and stops when read returns 0, or on another error.
        while (::read(tube_arret[0], &c, 1) > 0 || errno == EINTR) {
            std::lock_guard garde(verrou_arret);
            if (arret_demande) arret_demande();
        }
    }).detach();
    struct sigaction action{};
    action.sa_handler = surSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls elsewhere in the host resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
}

void arretAcheve() {}

void ProcessusNavigateur::rattacher(std::uint32_t) {}

// Sous Linux, un navigateur resté ouvert reçoit aussi l'adresse d'un nouveau lancement ; il n'est pas rattaché.
std::uint32_t navigateurSurLeProfil(const std::filesystem::path&) { return 0; }

// --- Programme qui tient un port : /proc, au mieux (les processus d'autres utilisateurs restent cachés) ---

std::string programmeSurLePort(std::uint16_t port) {
    // Each row gives the local address as hex "ADDR:PORT"; for example "0100007F:BAB8" is port
    // 0xBAB8 = 47800. Only listening rows (state 0A) count, and the first match ends the search.
    std::string inode;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream f(table);
        std::string ligne;
        std::getline(f, ligne);  // en-tête
        while (inode.empty() && std::getline(f, ligne)) {
            std::istringstream champs(ligne);
            std::string numero, locale, distante, etat, files, minuteur, relances, uid, delai, noeud;
            champs >> numero >> locale >> distante >> etat >> files >> minuteur >> relances >> uid >> delai >> noeud;
            const auto deux_points = locale.rfind(':');
            if (etat != "0A" || deux_points == std::string::npos) continue;  // 0A : en écoute
            if (std::strtoul(locale.c_str() + deux_points + 1, nullptr, 16) == port) inode = noeud;
        }
    }
    // No listening row, or inode "0", gives an empty result.
    if (inode.empty() || inode == "0") return {};
    const std::string cible = "socket:[" + inode + "]";
    std::error_code e;
    for (const auto& processus : std::filesystem::directory_iterator("/proc", e)) {
        const std::string pid = processus.path().filename().string();
        // Only numeric entries of /proc are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code e2;
        for (const auto& fd : std::filesystem::directory_iterator(processus.path() / "fd", e2)) {
            std::error_code e3;
            // An unreadable link gives an empty path and is skipped; fd directories that cannot be
            // read are passed over too.
            if (std::filesystem::read_symlink(fd.path(), e3).string() != cible) continue;
            std::ifstream comm(processus.path() / "comm");
            std::string nom;
            std::getline(comm, nom);
            // Gives the name from comm when it is readable, otherwise just the pid.
            return nom.empty() ? "processus " + pid : "« " + nom + " » (processus " + pid + ")";
        }
    }
    return {};
}

// --- Sous Linux, la fenêtre du système reste celle par défaut ---

NavigateurParDefaut navigateurParDefaut() { return {}; }

// On Linux errors only go to standard error; no dialog is shown.
void montrerErreur(const std::string& message) { std::cerr << message << '\n'; }

}  // namespace kaloma
