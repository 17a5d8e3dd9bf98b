/*
 * refusNomFichier applies its rules in a fixed order and returns the message of the first one
 * broken: a trailing dot or space, a Windows reserved name, an extension outside the saved list,
 * then, only when opening is asked, an extension outside the opened list. JSON can be saved but
 * never opened.
 */
#include "noms_permis.h"

#include <algorithm>
#include <array>

namespace kaloma {

namespace {

constexpr std::array<std::string_view, 5> EXTENSIONS_ENREGISTREES{"pdf", "csv", "json", "txt", "png"};
constexpr std::array<std::string_view, 4> EXTENSIONS_OUVERTES{"pdf", "csv", "png", "txt"};

std::string minuscules(std::string_view texte) {
    std::string sortie(texte);
    for (char& c : sortie) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return sortie;
}

// CON, PRN, AUX, NUL, COM1–9, LPT1–9 : Windows les réserve avec toute extension (« CON.pdf » aussi).
bool estNomReserveWindows(std::string_view nom) {
    // The root stops at the first dot and loses its trailing spaces, so "Con .pdf" gives "con".
    // "com0" and "com10" are not reserved.
    std::string_view racine = nom.substr(0, nom.find('.'));
    while (!racine.empty() && racine.back() == ' ') racine.remove_suffix(1);
    const std::string r = minuscules(racine);
    if (r == "con" || r == "prn" || r == "aux" || r == "nul") return true;
    return r.size() == 4 && (r.starts_with("com") || r.starts_with("lpt")) && r[3] >= '1' && r[3] <= '9';
}

template <std::size_t N>
bool dans(const std::array<std::string_view, N>& liste, std::string_view valeur) {
    return std::find(liste.begin(), liste.end(), valeur) != liste.end();
}

}  // namespace

std::string refusNomFichier(std::string_view nom, bool ouvrir_apres) {
    if (!nom.empty() && (nom.back() == '.' || nom.back() == ' ')) {
        return "Nom de fichier refusé : il ne peut pas finir par un point ou une espace.";
    }
    if (estNomReserveWindows(nom)) return "Nom de fichier refusé : « " + std::string(nom) + " » est un nom réservé du système.";
    const auto point = nom.rfind('.');
    // The extension is the text after the last dot, lowercased, so "Rapport.PDF" gives "pdf". A
    // name with no dot, or an empty name, gives an empty extension, which the next check refuses.
    const std::string extension = point == std::string_view::npos ? std::string() : minuscules(nom.substr(point + 1));
    if (!dans(EXTENSIONS_ENREGISTREES, extension)) {
        return "Nom de fichier refusé : seuls les fichiers PDF, CSV, JSON, texte (.txt) et PNG sont enregistrés.";
    }
    if (ouvrir_apres && !dans(EXTENSIONS_OUVERTES, extension)) {
        return "Ouverture refusée : seuls les fichiers PDF, CSV, PNG et texte (.txt) s'ouvrent après l'enregistrement.";
    }
    return {};
}

}  // namespace kaloma
