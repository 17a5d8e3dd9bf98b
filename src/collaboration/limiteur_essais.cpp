/*
 * Throttles secret guesses from the local network by keeping failure histories in four maps: per
 * address, per address and account pair, per account or shared bucket, and per address for
 * invitation codes. Connection failures use sliding ten-minute windows: at its threshold, a key
 * waits until its oldest counted failure leaves the window. Code failures use doubling delays,
 * plus a global per-minute counter that makes each wrong code wait once the network sends too
 * many. Callers ask attente* before evaluating a secret and report echec* or succes* afterwards,
 * and every time reading goes through horloge.
 */
#include "limiteur_essais.h"

#include "jetons.h"
#include "temps.h"

#include <algorithm>
#include <iterator>

namespace kaloma {

// Doubles from one minute and stops once the cap is reached, so large ranks cannot overflow: rank
// 0 gives 1 min, rank 3 gives 8 min, rank 6 gives 64, capped to 60.
std::uint64_t delaiCroissant(unsigned rang) {
    std::uint64_t delai = DELAI_INITIAL_MS;
    for (unsigned i = 0; i < rang && delai < DELAI_MAX_MS; ++i) delai *= 2;
    return std::min(delai, DELAI_MAX_MS);
}

std::string messageTropDEssais(std::uint64_t attente_ms) {
    // Rounds up to whole minutes with a minimum of 1: 61 000 ms gives 2, and 0 ms gives 1.
    const std::uint64_t minutes = std::max<std::uint64_t>(1, (attente_ms + MINUTE_MS - 1) / MINUTE_MS);
    return "Trop d'essais. Réessayez dans " + std::to_string(minutes) + " minute(s).";
}

namespace {

// Longest of two optional waits; the result is empty only when both are.
std::optional<std::uint64_t> plusLongue(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
    if (a && b) return std::max(*a, *b);
    return a ? a : b;
}

// Séparateur impossible dans une adresse IP.
std::string clePaire(const std::string& adresse, const std::string& compte) { return adresse + '\n' + compte; }

}  // namespace

// The bucket salt is drawn once per limiter, so unknown names land in other buckets after each
// start. genererJeton throws when the system source fails, and so does this constructor.
LimiteurEssais::LimiteurEssais() : horloge([] { return maintenantMs(); }), sel_cases_(genererJeton()) {}

// Existing accounts get their own key; comptesRetenus later strips the compte: prefix.
std::string LimiteurEssais::cleCompte(const std::string& compte, bool compte_existe) const {
    if (compte_existe) return "compte:" + compte;
    // Un nom inventé tombe dans une des cases partagées : les noms inconnus ne prennent jamais plus de place.
    return "inconnu:" + std::to_string(std::hash<std::string>{}(sel_cases_ + compte) % NB_CASES_NOMS_INCONNUS);
}

// Finds or creates the entry and stamps vu_le. Only adresses_, paires_ and codes_ are capped at
// NB_MAX_ENTREES; comptes_ is never evicted here.
LimiteurEssais::Suivi& LimiteurEssais::suivi(Table& table, const std::string& cle, std::uint64_t maintenant) {
    auto it = table.find(cle);
    if (it == table.end()) {
        if (&table != &comptes_ && table.size() >= NB_MAX_ENTREES) {
            // On oublie d'abord la plus ancienne clé qui n'est pas bloquée. Même oubliée, une paire adresse-compte
            // reste comptée dans le total du compte, qui, lui, n'est jamais oublié.
            auto plus_ancienne = table.end();
            auto plus_ancienne_bloquee = table.end();
            for (auto e = table.begin(); e != table.end(); ++e) {
                // One pass tracks the oldest unblocked and the oldest blocked entry; a blocked
                // entry is dropped only when every entry is blocked.
                auto& choix = e->second.bloque_jusqu_a > maintenant ? plus_ancienne_bloquee : plus_ancienne;
                if (choix == table.end() || e->second.vu_le < choix->second.vu_le) choix = e;
            }
            table.erase(plus_ancienne != table.end() ? plus_ancienne : plus_ancienne_bloquee);
        }
        it = table.emplace(cle, Suivi{}).first;
    }
    it->second.vu_le = maintenant;
    return it->second;
}

std::optional<std::uint64_t> LimiteurEssais::attente(const Table& table, const std::string& cle, std::uint64_t maintenant) {
    const auto it = table.find(cle);
    // A block that ends exactly now already counts as over.
    if (it == table.end() || it->second.bloque_jusqu_a <= maintenant) return std::nullopt;
    return it->second.bloque_jusqu_a - maintenant;
}

// Failures are stored in time order, so popping from the front until one is younger than ten
// minutes leaves exactly the window.
void LimiteurEssais::oublierAnciens(Suivi& s, std::uint64_t maintenant) {
    while (!s.echecs.empty() && s.echecs.front() + FENETRE_ADRESSE_MS <= maintenant) s.echecs.pop_front();
}

// Keeps at most seuil timestamps. With seuil 5, failures at 0, 1, 2, 3 and 4 min block until 10
// min. A sixth failure at 5 min drops the 0 entry and extends the block to 11 min.
void LimiteurEssais::echecGlissant(Suivi& s, std::uint64_t maintenant, std::size_t seuil) {
    oublierAnciens(s, maintenant);
    s.echecs.push_back(maintenant);
    if (s.echecs.size() > seuil) s.echecs.pop_front();
    if (s.echecs.size() >= seuil) s.bloque_jusqu_a = std::max(s.bloque_jusqu_a, s.echecs.front() + FENETRE_ADRESSE_MS);
}

// The rank blocages keeps growing while failures stay within ten minutes of each other. With seuil
// 10, the 10th wrong code waits 1 min, the next 2 min, then 4 min.
void LimiteurEssais::echecCroissant(Suivi& s, std::uint64_t maintenant, std::size_t seuil) {
    oublierAnciens(s, maintenant);
    // Dix minutes sans échec : les délais repartent du début.
    if (s.echecs.empty()) s.blocages = 0;
    s.echecs.push_back(maintenant);
    if (s.echecs.size() > seuil) s.echecs.pop_front();
    if (s.echecs.size() >= seuil) s.bloque_jusqu_a = maintenant + delaiCroissant(s.blocages++);
}

std::optional<std::uint64_t> LimiteurEssais::attenteConnexion(const std::string& adresse, const std::string& compte,
                                                              bool compte_existe) {
    const std::uint64_t maintenant = horloge();
    const std::string cle = cleCompte(compte, compte_existe);
    // The longest of the address, pair and account waits wins, so any one of the three limits is
    // enough to refuse.
    return plusLongue(plusLongue(attente(adresses_, adresse, maintenant), attente(paires_, clePaire(adresse, cle), maintenant)),
                      attente(comptes_, cle, maintenant));
}

void LimiteurEssais::echecConnexion(const std::string& adresse, const std::string& compte, bool compte_existe) {
    const std::uint64_t maintenant = horloge();
    const std::string cle = cleCompte(compte, compte_existe);
    // Each failure counts in all three tables at once, against thresholds of 20, 5 and 50.
    echecGlissant(suivi(adresses_, adresse, maintenant), maintenant, ECHECS_MAX_ADRESSE);
    echecGlissant(suivi(paires_, clePaire(adresse, cle), maintenant), maintenant, ECHECS_MAX_ADRESSE_COMPTE);
    echecGlissant(suivi(comptes_, cle, maintenant), maintenant, ECHECS_MAX_COMPTE);
    // Les comptes sans échec récent ne gardent pas d'entrée (un compte supprimé du poste non plus).
    for (auto it = comptes_.begin(); it != comptes_.end();) {
        oublierAnciens(it->second, maintenant);
        // An entry goes only once its window is empty and its block is over, so a blocked account
        // keeps its wait.
        const bool vide = it->second.echecs.empty() && it->second.bloque_jusqu_a <= maintenant;
        it = vide ? comptes_.erase(it) : std::next(it);
    }
}

void LimiteurEssais::succesConnexion(const std::string& adresse, const std::string& compte) {
    // Only the pair entry, keyed as an existing account, is erased; the address and account totals
    // stay.
    paires_.erase(clePaire(adresse, cleCompte(compte, true)));
}

std::vector<CompteRetenu> LimiteurEssais::comptesRetenus() const {
    const std::uint64_t maintenant = horloge();
    std::vector<CompteRetenu> retenus;
    for (const auto& [cle, s] : comptes_) {
        if (!cle.starts_with("compte:") || s.bloque_jusqu_a <= maintenant) continue;
        // Skips the shared unknown-name buckets; substr(7) drops the seven-character compte:
        // prefix.
        retenus.push_back({cle.substr(7), s.bloque_jusqu_a - maintenant});
    }
    return retenus;
}

bool LimiteurEssais::leverCompte(const std::string& compte) {
    // Seul le total du compte est effacé : les adresses qui se sont trompées gardent leur propre attente.
    return comptes_.erase(cleCompte(compte, true)) > 0;
}

std::optional<std::uint64_t> LimiteurEssais::attenteCode(const std::string& adresse) {
    const std::uint64_t maintenant = horloge();
    // The wait also applies when the address's general counter is blocked, which echecCode feeds
    // too.
    return plusLongue(attente(codes_, adresse, maintenant), attente(adresses_, adresse, maintenant));
}

void LimiteurEssais::echecCode(const std::string& adresse) {
    const std::uint64_t maintenant = horloge();
    while (!codes_faux_minute_.empty() && codes_faux_minute_.front() + MINUTE_MS <= maintenant) codes_faux_minute_.pop_front();
    codes_faux_minute_.push_back(maintenant);
    if (codes_faux_minute_.size() > CODES_FAUX_MAX_PAR_MINUTE) codes_faux_minute_.pop_front();
    Suivi& code = suivi(codes_, adresse, maintenant);
    echecCroissant(code, maintenant, CODES_FAUX_MAX_ADRESSE);
    // Pluie de codes faux : l'adresse qui se trompe attend dès ce code faux (l'essai suivant ralentit), sans
    // jamais retenir le bon code d'une autre adresse.
    if (codes_faux_minute_.size() >= CODES_FAUX_MAX_PAR_MINUTE) {
        // Raises the block to at least one minute from now without shortening a longer one.
        code.bloque_jusqu_a = std::max(code.bloque_jusqu_a, maintenant + DELAI_INITIAL_MS);
    }
    // Wrong codes also count against the address's 20-failure connection window.
    echecGlissant(suivi(adresses_, adresse, maintenant), maintenant, ECHECS_MAX_ADRESSE);
}

}  // namespace kaloma
