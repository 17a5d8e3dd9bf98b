/*
 * Builds a real LAN server for tests: a small static table stands in for the embedded files, a
 * lookup applies the same candidate order to it, and a fake API echoes what it received as JSON.
 * The constructor wires the lookup and the echo into a Routeur, opens ServeurLan on a free port,
 * and stores the bound port through the callback. A failed opening is reported with ADD_FAILURE
 * rather than thrown.
 */
#include "serveur_de_test.h"

#include "client_http.h"
#include "url.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kaloma::tests {

namespace {

// Comme la table embarquée : les mêmes octets partagés d'une requête à l'autre.
const std::map<std::string, std::pair<std::string, Morceau>, std::less<>>& petiteTable() {
    // Built on the first call and reused. Each body sits behind a shared pointer to a const
    // string, so concurrent responses share the same bytes.
    static const std::map<std::string, std::pair<std::string, Morceau>, std::less<>> table{
        {"index.html", {"text/html; charset=utf-8", std::make_shared<const std::string>(PAGE_TEST)}},
        {"assets/app.js", {"text/javascript", std::make_shared<const std::string>("console.log(1);")}},
        {"icones/mode-clair.svg", {"image/svg+xml", std::make_shared<const std::string>("<svg/>")}},
        {"a b.js", {"text/javascript", std::make_shared<const std::string>("// a b")}},
        {"assets/gros.js", {"text/javascript", std::make_shared<const std::string>(grosScript())}},
    };
    return table;
}

}  // namespace

const std::string& grosScript() {
    // Appends lines such as "console.log(0, 'é');\n" until the text reaches at least 6,000,000
    // bytes. It is computed once.
    static const std::string texte = [] {
        std::string t;
        for (int i = 0; t.size() < 6000000; ++i) t += "console.log(" + std::to_string(i) + ", 'é');\n";
        return t;
    }();
    return texte;
}

// Même règle de recherche que la table embarquée, en miniature.
std::optional<FichierTrouve> chercherDansPetiteTable(std::string_view chemin) {
    // Only one trailing slash is dropped, before decoding. For example, "/" becomes "", then
    // "index.html".
    if (chemin.ends_with('/')) chemin.remove_suffix(1);
    std::string cle = decoderUrl(chemin);
    if (cle.starts_with('/')) cle.erase(0, 1);
    if (cle.empty()) cle = "index.html";
    // Candidates are tried in order: exact key, then ".html", then "/index.html", then the home
    // page. Because "index.html" is in this table, the nullopt return is never reached.
    for (const std::string& essai : {cle, cle + ".html", cle + "/index.html", std::string("index.html")}) {
        if (const auto it = petiteTable().find(essai); it != petiteTable().end()) {
            // The path is rebuilt from the matched key, so "/photo-inconnue.png" yields
            // "/index.html".
            return FichierTrouve{"/" + essai, it->second.first, it->second.second};
        }
    }
    return std::nullopt;
}

ServeurDeTest::ServeurDeTest() {
    auto api = [](RouteApi route, const Requete& r, const Repondre& repondre) {
        const nlohmann::json echo{{"route", static_cast<int>(route)}, {"corps", r.corps}, {"jeton", r.jeton}, {"requete", r.requete}};
        repondre(Reponse::texte(200, TYPE_JSON, echo.dump()));
    };
    auto routeur = std::make_shared<const Routeur>(chercherDansPetiteTable, api);
    // The callback stores the port the server actually bound.
    const auto issue = serveur.ouvrirServeur(portLibre(10), routeur, [this](const std::string&, std::uint16_t p) { port = p; });
    if (issue.issue != IssueOuverture::Ouvert) ADD_FAILURE() << issue.erreur;
}

}  // namespace kaloma::tests
