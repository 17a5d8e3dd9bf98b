/*
 * Serves one connection in blocking style. lireRequete appends socket reads to a buffer and asks
 * analyserEntete to parse it again after each read until the header is complete, then reads the
 * announced body. servirConnexion routes the request and writes the answer with ecrireReponse. A
 * failed read, a rejected header or any exception returns without writing anything.
 */
#include "connexion.h"

#include "limites.h"

#include <optional>

namespace kaloma {

namespace {


// A header outcome other than Incomplete or Complete, or a read giving zero or an error before the
// header ends, yields no request.
std::optional<Requete> lireRequete(int fd) {
    std::string tampon;
    char morceau[TAILLE_MORCEAU_LECTURE];
    EnteteAnalysee entete;
    for (;;) {
        const ssize_t n = lireSocket(fd, morceau, sizeof morceau);
        if (n <= 0) return std::nullopt;
        tampon.append(morceau, static_cast<std::size_t>(n));
        entete = analyserEntete(tampon);
        if (entete.issue == IssueEntete::Complete) break;
        if (entete.issue != IssueEntete::Incomplete) return std::nullopt;
    }
    Requete requete = std::move(entete.requete);
    const auto attendu = static_cast<std::size_t>(entete.longueur_corps);
    // Body bytes that arrived in the same reads as the header start the body, cut at the announced
    // length, so any bytes beyond it are dropped.
    requete.corps = tampon.substr(entete.fin_entete, attendu);
    if (requete.corps.size() < attendu) requete.corps.reserve(attendu);
    while (requete.corps.size() < attendu) {
        // Never asks for more than what remains, so bytes after the body stay unread.
        const std::size_t a_lire = std::min(sizeof morceau, attendu - requete.corps.size());
        const ssize_t n = lireSocket(fd, morceau, a_lire);
        // Corps plus court qu'annoncé : traité tel qu'il est arrivé.
        if (n <= 0) break;
        requete.corps.append(morceau, static_cast<std::size_t>(n));
    }
    return requete;
}

}  // namespace

void servirConnexion(Descripteur connexion, const Routeur& routeur) noexcept {
    try {
        const int fd = connexion.fd();
        fixerDelais(fd, DELAI_SOCKET_SECONDES);
        const auto requete = lireRequete(fd);
        if (!requete) return;
        // The callback writes only statut, type and corps to the socket; the response's noyau
        // field is not used on this path.
        routeur.traiter(*requete, [fd](const Reponse& r) { ecrireReponse(fd, r.statut, r.type, r.corps); });
    } catch (...) {
        // Mémoire épuisée ou autre imprévu : la connexion est fermée, le serveur continue.
    }
}

}  // namespace kaloma
