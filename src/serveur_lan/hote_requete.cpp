/*
 * Checks the Host and Origin headers against the names the machine answers to. separer splits off
 * and validates an optional port. hoteAccepte then accepts a bracketed IPv6 literal, a dotted IPv4
 * address, "localhost" or one of the names built by nomsDuPoste. Comparisons are in lowercase
 * ASCII, and one trailing dot is ignored.
 */
#include "hote_requete.h"

#include "texte.h"

#include <algorithm>

namespace kaloma {

namespace {

bool estChiffre(char c) { return c >= '0' && c <= '9'; }

bool estIpv4(std::string_view texte) {
    int parties = 0;
    while (true) {
        const auto point = texte.find('.');
        const std::string_view partie = texte.substr(0, point);
        if (partie.empty() || partie.size() > 3 || !std::all_of(partie.begin(), partie.end(), estChiffre)) return false;
        if (std::stoi(std::string(partie)) > 255) return false;
        ++parties;
        if (point == std::string_view::npos) break;
        texte.remove_prefix(point + 1);
    }
    return parties == 4;
}

// Only a character check: at least two characters and one colon, using digits, lowercase a–f,
// colons and dots, so callers must lowercase first.
bool estIpv6(std::string_view texte) {
    if (texte.size() < 2 || texte.find(':') == std::string_view::npos) return false;
    return std::all_of(texte.begin(), texte.end(), [](char c) {
        return estChiffre(c) || (c >= 'a' && c <= 'f') || c == ':' || c == '.';
    });
}

// Sépare "nom:port" ; faux si le port n'est pas un nombre.
bool separer(std::string_view hote, std::string_view& nom) {
    std::string_view port;
    // For "[::1]:8080", nom keeps the brackets as "[::1]" and port is ":8080".
    if (hote.starts_with('[')) {
        const auto fin = hote.find(']');
        if (fin == std::string_view::npos) return false;
        nom = hote.substr(0, fin + 1);
        port = hote.substr(fin + 1);
    } else {
        const auto deux_points = hote.find(':');
        nom = hote.substr(0, deux_points);
        // Without a colon the port is empty and accepted; "poste:" leaves ":", which is empty once
        // the colon is removed and is rejected.
        port = deux_points == std::string_view::npos ? std::string_view() : hote.substr(deux_points);
    }
    if (port.empty()) return true;
    port.remove_prefix(1);
    // Only the digit count is checked, so "99999" passes.
    return !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), estChiffre);
}

}  // namespace

std::vector<std::string> nomsDuPoste(std::string_view nom_hote) {
    std::string nom = minusculesAscii(rogner(nom_hote));
    while (nom.ends_with('.')) nom.pop_back();
    if (nom.empty() || nom == "localhost") return {};
    return {nom, nom + ".local"};
}

bool hoteAccepte(std::string_view hote, const std::vector<std::string>& noms_poste) {
    std::string_view nom;
    if (!separer(hote, nom) || nom.empty()) return false;
    std::string minuscule = minusculesAscii(nom);
    if (minuscule.starts_with('[')) return minuscule.ends_with(']') && estIpv6(std::string_view(minuscule).substr(1, minuscule.size() - 2));
    // After this, "localhost." is accepted like "localhost".
    if (minuscule.ends_with('.')) minuscule.pop_back();
    if (estIpv4(minuscule) || minuscule == "localhost") return true;
    return std::find(noms_poste.begin(), noms_poste.end(), minuscule) != noms_poste.end();
}

bool origineConforme(std::string_view origine, std::string_view hote) {
    constexpr std::string_view SCHEMA = "http://";
    if (!origine.starts_with(SCHEMA)) return false;
    return minusculesAscii(origine.substr(SCHEMA.size())) == minusculesAscii(hote);
}

}  // namespace kaloma
