/*
 * Parses an HTTP request header from a raw buffer. analyserEntete looks for the blank line,
 * replaces invalid UTF-8 and reads the method and target from the first line; the path is
 * URL-decoded and the query is kept raw. Each following line goes to lireLigneEntete, which fills
 * in the token, the body length, Host, Origin and the bridge token. The result is Incomplete,
 * TropGrande, Malformee or Complete, and fin_entete gives the offset where the body starts.
 */
#include "requete.h"

#include "limites.h"
#include "texte.h"
#include "url.h"
#include "utf8.h"

#include <limits>

namespace kaloma {

namespace {

constexpr std::string_view FIN_ENTETE = "\r\n\r\n";

// Découpe aux blancs : premier et deuxième mots.
std::pair<std::string_view, std::string_view> deuxPremiersMots(std::string_view ligne) {
    // "GET  /a HTTP/1.1" gives ("GET", "/a"), and a line holding only "GET" leaves the second word
    // empty.
    std::string_view mots[2];
    std::size_t trouves = 0;
    std::size_t i = 0;
    while (trouves < 2 && i < ligne.size()) {
        while (i < ligne.size() && estEspace(ligne[i])) ++i;
        const std::size_t debut = i;
        while (i < ligne.size() && !estEspace(ligne[i])) ++i;
        if (i > debut) mots[trouves++] = ligne.substr(debut, i - debut);
    }
    return {mots[0], mots[1]};
}

// Premier exemplaire gardé ; un second marque la requête.
void garderUnique(std::string& champ, std::string_view valeur, bool& vu, bool& double_) {
    // Host, Origin and x-kaloma-jeton share one duplicate flag, so a repeat of any one of them
    // sets entete_double.
    if (vu) double_ = true;
    else champ = std::string(valeur);
    vu = true;
}

struct EntetesVus {
    bool hote = false, origine = false, jeton_pont = false;
};

void lireLigneEntete(std::string_view ligne, Requete& requete, std::uint64_t& longueur, std::uint64_t plafond,
                     EntetesVus& vus) {
    const auto deux_points = ligne.find(':');
    // A line without a colon is skipped.
    if (deux_points == std::string_view::npos) return;
    const std::string nom = minusculesAscii(rogner(ligne.substr(0, deux_points)));
    const std::string_view valeur = rogner(ligne.substr(deux_points + 1));
    if (nom == "authorization") {
        // Seul un en-tête « Bearer » (jeton jamais vide, la valeur étant rognée) remplace le précédent.
        if (std::string jeton = lireJetonBearer(valeur); !jeton.empty()) requete.jeton = std::move(jeton);
    } else if (nom == "content-length") {
        // Each Content-Length line overwrites the previous one without being flagged as a
        // duplicate, and an invalid value gives 0.
        longueur = lireLongueurContenu(valeur, plafond);
        // A second read with plafond+1 tells a value above the cap from one equal to it: with
        // 4194304, "5000000" gives 4194305 > plafond (truncated), while "4194304" does not.
        requete.corps_tronque = longueur == plafond && lireLongueurContenu(valeur, plafond + 1) > plafond;
    } else if (nom == "host") {
        garderUnique(requete.hote, valeur, vus.hote, requete.entete_double);
    } else if (nom == "origin") {
        garderUnique(requete.origine, valeur, vus.origine, requete.entete_double);
    } else if (nom == "x-kaloma-jeton") {
        garderUnique(requete.jeton_pont, valeur, vus.jeton_pont, requete.entete_double);
    }
}

}  // namespace

// Allows an optional '+' followed by digits only: "+12" gives 12. Any other character, an empty
// value or a uint64 overflow gives 0, and larger values are clamped to plafond.
std::uint64_t lireLongueurContenu(std::string_view valeur, std::uint64_t plafond) {
    if (!valeur.empty() && valeur.front() == '+') valeur.remove_prefix(1);
    if (valeur.empty()) return 0;
    std::uint64_t n = 0;
    for (const char c : valeur) {
        if (c < '0' || c > '9') return 0;
        const auto chiffre = static_cast<std::uint64_t>(c - '0');
        if (n > (std::numeric_limits<std::uint64_t>::max() - chiffre) / 10) return 0;
        n = n * 10 + chiffre;
    }
    return n > plafond ? plafond : n;
}

std::string lireJetonBearer(std::string_view valeur) {
    // Only "Bearer " or "bearer " followed by a single space is recognized, and the rest is
    // trimmed; a bare "Bearer" gives an empty token.
    if (valeur.size() < 7 || !(valeur.starts_with("Bearer ") || valeur.starts_with("bearer "))) return {};
    return std::string(rogner(valeur.substr(7)));
}

EnteteAnalysee analyserEntete(std::string_view tampon, std::uint64_t taille_max_corps) {
    EnteteAnalysee resultat;
    const auto fin = tampon.find(FIN_ENTETE);
    if (fin == std::string_view::npos) {
        // Size is judged only while the terminator is missing: past 65535 bytes the result is
        // TropGrande, otherwise Incomplete.
        resultat.issue = tampon.size() > TAILLE_MAX_ENTETE ? IssueEntete::TropGrande : IssueEntete::Incomplete;
        return resultat;
    }
    // Counts the four terminator bytes and indexes the original buffer, not the UTF-8-repaired
    // copy, whose length can differ.
    resultat.fin_entete = fin + FIN_ENTETE.size();
    const std::string tete = remplacerUtf8Invalide(tampon.substr(0, fin));
    const std::string_view vue(tete);

    const auto fin_ligne = vue.find('\n');
    std::string_view ligne = vue.substr(0, fin_ligne);
    // Lines ending in a bare '\n' are accepted as well.
    if (ligne.ends_with('\r')) ligne.remove_suffix(1);
    const auto [methode, cible] = deuxPremiersMots(ligne);
    if (methode.empty() || cible.empty()) {
        resultat.issue = IssueEntete::Malformee;
        return resultat;
    }

    Requete& requete = resultat.requete;
    requete.methode = std::string(methode);
    const auto interrogation = cible.find('?');
    requete.chemin = decoderUrl(cible.substr(0, interrogation));
    if (interrogation != std::string_view::npos) requete.requete = std::string(cible.substr(interrogation + 1));

    EntetesVus vus;
    // A header with only a request line leaves position at the end, so no header line is read.
    std::size_t position = fin_ligne == std::string_view::npos ? vue.size() : fin_ligne + 1;
    while (position < vue.size()) {
        const auto suivante = vue.find('\n', position);
        std::string_view ligne_entete = vue.substr(position, suivante == std::string_view::npos ? std::string_view::npos : suivante - position);
        if (ligne_entete.ends_with('\r')) ligne_entete.remove_suffix(1);
        lireLigneEntete(ligne_entete, requete, resultat.longueur_corps, taille_max_corps, vus);
        if (suivante == std::string_view::npos) break;
        position = suivante + 1;
    }
    resultat.issue = IssueEntete::Complete;
    return resultat;
}

}  // namespace kaloma
