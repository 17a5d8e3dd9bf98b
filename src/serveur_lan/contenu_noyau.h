#pragma once
// Copie d'un fichier servi dans une mémoire anonyme du noyau (memfd, scellée en lecture seule) :
// la boucle l'envoie par sendfile, sans recopier les octets depuis le processus à chaque requête.

#include "reponse.h"
#include "systeme.h"

#include <memory>

namespace kaloma {

class ContenuNoyau {
public:
    // Nul si le noyau refuse (pas de memfd, mémoire épuisée) : la réponse passe alors par l'écriture ordinaire.
    static std::shared_ptr<const ContenuNoyau> creer(Morceau octets);

    int fd() const { return fd_.fd(); }
    const Morceau& octets() const { return octets_; }

private:
    ContenuNoyau(Descripteur fd, Morceau octets) : fd_(std::move(fd)), octets_(std::move(octets)) {}

    Descripteur fd_;
    Morceau octets_;
};

}  // namespace kaloma
