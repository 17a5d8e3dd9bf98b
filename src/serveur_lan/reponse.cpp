/*
 * Builds HTTP responses. texte wraps a string in one shared piece. construireTete writes the
 * status line and fixed headers. ecrireReponse sums the pieces for Content-Length and passes the
 * header and the pieces as views to envoyerTout, so body strings are not copied.
 */
#include "reponse.h"

#include "systeme.h"

namespace kaloma {

Reponse Reponse::texte(std::uint16_t statut, std::string_view type, std::string corps) {
    Reponse r;
    r.statut = statut;
    r.type = std::string(type);
    // An empty body adds no piece, so tailleCorps gives 0.
    if (!corps.empty()) r.corps.push_back(std::make_shared<const std::string>(std::move(corps)));
    return r;
}

std::size_t Reponse::tailleCorps() const {
    std::size_t taille = 0;
    for (const auto& m : corps) taille += m->size();
    return taille;
}

std::string Reponse::corpsEntier() const {
    std::string tout;
    for (const auto& m : corps) tout += *m;
    return tout;
}

// An unlisted code such as 302 keeps its own number but gets "Internal Server Error" as its reason
// text.
std::string_view raisonStatut(std::uint16_t statut) {
    switch (statut) {
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 409: return "Conflict";
        case 429: return "Too Many Requests";
        case 413: return "Content Too Large";
        case 421: return "Misdirected Request";
        default: return "Internal Server Error";
    }
}

std::string construireTete(std::uint16_t statut, std::string_view type, std::size_t taille_corps) {
    std::string tete;
    // 160 bytes cover the fixed text, the longest reason and a 20-digit length, so only the type
    // can make the string grow.
    tete.reserve(160 + type.size());
    tete += "HTTP/1.1 ";
    tete += std::to_string(statut);
    tete += ' ';
    tete += raisonStatut(statut);
    tete += "\r\nContent-Type: ";
    tete += type;
    tete += "\r\nContent-Length: ";
    tete += std::to_string(taille_corps);
    // Each response closes the connection, which leaves Content-Length as the only framing.
    tete += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    return tete;
}

void ecrireReponse(int connexion, std::uint16_t statut, std::string_view typeContenu, const std::vector<Morceau>& corps) {
    std::size_t taille = 0;
    for (const auto& m : corps) taille += m->size();
    const std::string tete = construireTete(statut, typeContenu, taille);
    std::vector<std::string_view> morceaux;
    morceaux.reserve(corps.size() + 1);
    // The views point into tete and the shared pieces, which both outlive the envoyerTout call.
    morceaux.emplace_back(tete);
    for (const auto& m : corps) morceaux.emplace_back(*m);
    envoyerTout(connexion, morceaux);
}

}  // namespace kaloma
