#include "limiteur_essais.h"

#include "temps.h"

#include <algorithm>

namespace kaloma {

std::uint64_t delaiCroissant(unsigned rang) {
    std::uint64_t delai = DELAI_INITIAL_MS;
    for (unsigned i = 0; i < rang && delai < DELAI_MAX_MS; ++i) delai *= 2;
    return std::min(delai, DELAI_MAX_MS);
}

std::string messageTropDEssais(std::uint64_t attente_ms) {
    const std::uint64_t minutes = std::max<std::uint64_t>(1, (attente_ms + MINUTE_MS - 1) / MINUTE_MS);
    return "Trop d'essais. Réessayez dans " + std::to_string(minutes) + " minute(s).";
}

namespace {

std::optional<std::uint64_t> plusLongue(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
    if (a && b) return std::max(*a, *b);
    return a ? a : b;
}

}  // namespace

LimiteurEssais::LimiteurEssais() : horloge([] { return maintenantMs(); }) {}

LimiteurEssais::Suivi& LimiteurEssais::suivi(Table& table, const std::string& cle, std::uint64_t maintenant) {
    auto it = table.find(cle);
    if (it == table.end()) {
        if (table.size() >= NB_MAX_ENTREES) {
            // On oublie d'abord la plus ancienne clé qui n'est pas bloquée : inonder la table de noms
            // inventés ne libère pas un compte ou une adresse en plein blocage.
            auto plus_ancienne = table.end();
            auto plus_ancienne_bloquee = table.end();
            for (auto e = table.begin(); e != table.end(); ++e) {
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
    if (it == table.end() || it->second.bloque_jusqu_a <= maintenant) return std::nullopt;
    return it->second.bloque_jusqu_a - maintenant;
}

void LimiteurEssais::echecFenetre(Suivi& s, std::uint64_t maintenant, std::size_t seuil) {
    while (!s.echecs.empty() && s.echecs.front() + FENETRE_ADRESSE_MS <= maintenant) s.echecs.pop_front();
    // Dix minutes sans échec : les délais repartent du début.
    if (s.echecs.empty()) s.blocages = 0;
    s.echecs.push_back(maintenant);
    if (s.echecs.size() > seuil) s.echecs.pop_front();
    if (s.echecs.size() >= seuil) s.bloque_jusqu_a = maintenant + delaiCroissant(s.blocages++);
}

std::optional<std::uint64_t> LimiteurEssais::attenteConnexion(const std::string& adresse, const std::string& compte) {
    const std::uint64_t maintenant = horloge();
    return plusLongue(attente(adresses_, adresse, maintenant), attente(comptes_, compte, maintenant));
}

void LimiteurEssais::echecConnexion(const std::string& adresse, const std::string& compte) {
    const std::uint64_t maintenant = horloge();
    echecFenetre(suivi(adresses_, adresse, maintenant), maintenant, ECHECS_MAX_ADRESSE);
    Suivi& s = suivi(comptes_, compte, maintenant);
    // Le compte n'oublie ses échecs qu'à une connexion réussie : `blocages` compte les échecs au-delà des libres.
    if (s.echecs.size() < ECHECS_LIBRES_COMPTE) {
        s.echecs.push_back(maintenant);
        if (s.echecs.size() < ECHECS_LIBRES_COMPTE) return;
    }
    s.bloque_jusqu_a = maintenant + delaiCroissant(s.blocages++);
}

void LimiteurEssais::succesConnexion(const std::string& compte) { comptes_.erase(compte); }

std::optional<std::uint64_t> LimiteurEssais::attenteCode(const std::string& adresse) {
    const std::uint64_t maintenant = horloge();
    while (!codes_faux_minute_.empty() && codes_faux_minute_.front() + MINUTE_MS <= maintenant) codes_faux_minute_.pop_front();
    std::optional<std::uint64_t> global;
    if (codes_faux_minute_.size() >= CODES_FAUX_MAX_PAR_MINUTE) global = codes_faux_minute_.front() + MINUTE_MS - maintenant;
    return plusLongue(global, plusLongue(attente(codes_, adresse, maintenant), attente(adresses_, adresse, maintenant)));
}

void LimiteurEssais::echecCode(const std::string& adresse) {
    const std::uint64_t maintenant = horloge();
    codes_faux_minute_.push_back(maintenant);
    if (codes_faux_minute_.size() > CODES_FAUX_MAX_PAR_MINUTE) codes_faux_minute_.pop_front();
    echecFenetre(suivi(codes_, adresse, maintenant), maintenant, CODES_FAUX_MAX_ADRESSE);
    echecFenetre(suivi(adresses_, adresse, maintenant), maintenant, ECHECS_MAX_ADRESSE);
}

}  // namespace kaloma
