/*
 * Runs a job on a new POSIX thread with a chosen stack size and waits for it to end. The job
 * pointer and the error text pass through a Contexte on the caller's stack, and any exception
 * thrown by the job becomes that text.
 */
#include "fil_auxiliaire.h"

#include <pthread.h>

#include <cstring>
#include <exception>

namespace kaloma {

namespace {

struct Contexte {
    const std::function<void()>* travail;
    std::string erreur;
};

void* corps(void* donnees) {
    auto* contexte = static_cast<Contexte*>(donnees);
    try {
        (*contexte->travail)();
    } catch (const std::exception& e) {
        contexte->erreur = e.what();
    } catch (...) {
        contexte->erreur = "exception inconnue";
    }
    return nullptr;
}

}  // namespace

std::string executerSurFilAuxiliaire(std::size_t taille_pile, const std::function<void()>& travail) {
    pthread_attr_t attributs;
    if (int e = pthread_attr_init(&attributs); e != 0) return std::strerror(e);
    Contexte contexte{&travail, {}};
    int e = pthread_attr_setstacksize(&attributs, taille_pile);
    pthread_t fil{};
    if (e == 0) e = pthread_create(&fil, &attributs, corps, &contexte);
    pthread_attr_destroy(&attributs);
    if (e != 0) return std::string("fil auxiliaire impossible : ") + std::strerror(e);
    // Joining before reading contexte.erreur keeps the stack-held Contexte alive for as long as
    // the thread uses it.
    if (e = pthread_join(fil, nullptr); e != 0) return std::string("attente du fil impossible : ") + std::strerror(e);
    return contexte.erreur;
}

}  // namespace kaloma
