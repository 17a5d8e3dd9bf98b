/*
 * Builds the shared bench for the collaboration tests. It provides a base snapshot with one
 * account per role and invitations in each status. A temporary folder is made the LOCALAPPDATA, so
 * the server's state file lands inside it. A Banc starts the real Wi-Fi server on a free port and
 * sends HTTP requests to it with an optional token. connecter and commande check for success and
 * return only the token or the parsed reply.
 */
#include "banc.h"

#include "fichier_etat.h"
#include "lecture_json.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>

namespace kaloma::tests {

namespace fs = std::filesystem;
using nlohmann::json;

json instantaneDeBase() {
    auto compte = [](std::string id, std::string identifiant, json role, bool actif, std::string pin, std::string mdp,
                     bool premier = false) {
        json c{{"id", id}, {"identifiant", identifiant}, {"nom_complet", "Nom " + id}, {"actif", actif},
               {"sel_hex", "sel-" + id}, {"pin_hash_hex", pin}, {"premier_acces", premier}, {"cree_le", "2024-01-01"}};
        if (!role.is_null()) c["role"] = role;
        if (!mdp.empty()) c["mot_de_passe_hash_hex"] = mdp;
        return c;
    };
    const std::uint64_t loin = 4102444800000;  // 2100
    // Account index order matters to the tests: c1 is index 0, c3 (gestionnaire) index 2 and c5
    // (first access, invitation INV1) index 4. The invitations cover active, consumed, cancelled
    // and expired statuses, an unknown collaborator and a lookup by identifier.
    return json{
        {"app_nom", "KALOMA PTME"},
        {"app_version", "1.0.0"},
        {"identifiant_paquet", "com.kaloma.ptme"},
        {"structure", {{"nomOrganisme", "Maternité de Test"}}},
        {"comptes",
         {compte("c1", "Poste.Deux", "operateur", true, "pin1", "mdp1"), compte("c2", "lecteur1", "lecteur", true, "pin2", ""),
          compte("c3", "gest", "gestionnaire", true, "pin3", "mdp3"), compte("c4", "inactif", "operateur", false, "pin4", ""),
          compte("c5", "nouveau", "operateur", true, "pin5", "mdp5", true), compte("c6", "sansrole", nullptr, true, "pin6", "")}},
        {"invitations",
         {{{"code", "INV1"}, {"collaborateur_id", "c5"}, {"identifiant", "nouveau"}, {"expire_le_ms", loin}, {"statut", "active"}},
          {{"code", "USED"}, {"collaborateur_id", "c1"}, {"statut", "consommee"}},
          {{"code", "ANN"}, {"collaborateur_id", "c1"}, {"statut", "annulee"}},
          {{"code", "OLD"}, {"collaborateur_id", "c1"}, {"expire_le_ms", 1000}, {"statut", "active"}},
          {{"code", "ORPH"}, {"collaborateur_id", "zz"}, {"identifiant", "personne"}},
          {{"code", "REV"}, {"collaborateur_id", "c4"}},
          {{"code", "BYID"}, {"identifiant", "POSTE.DEUX"}, {"expire_le_ms", 0}}}},
        {"tables", {{"t", {{{"id", "r1"}, {"version_enregistrement", 3}, {"cree_le", "2020-01-01T00:00:00.000Z"}, {"nom", "A"}}}}}},
        {"tombstones", json::array()},
    };
}

// Table lookup handed to the server that never finds a file.
std::optional<FichierTrouve> tableVide(std::string_view) { return std::nullopt; }

DossierTemporaire::DossierTemporaire() {
    std::random_device alea;
    // Two random_device draws in the name make a clash between concurrently running tests
    // unlikely; create_directories throws if the folder cannot be made.
    chemin = fs::temp_directory_path() / ("kaloma-lan-" + std::to_string(alea()) + std::to_string(alea()));
    // LOCALAPPDATA is set for the whole process, so the state-file path and fichierEtat below both
    // resolve under this folder.
    fs::create_directories(chemin);
    ::setenv("LOCALAPPDATA", chemin.c_str(), 1);
}

DossierTemporaire::~DossierTemporaire() {
    std::error_code ignoree;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(chemin, ignoree);
}

Banc::Banc(const json& instantane, bool demarrer) {
    // With demarrer false, port stays 0 and no server runs; tests then call commands directly or
    // start the server themselves and set port.
    if (!demarrer) return;
    const auto issue = demarrerServeurWifi(objets, tableVide, portLibre(10), instantane.dump());
    EXPECT_TRUE(issue.ok) << issue.erreur;
    // The port is read back from the status text the command returns; if that text is missing,
    // "{}" yields port 0.
    port = json::parse(issue.texte.value_or("{}")).value("port", 0);
}

ReponseHttp Banc::get(const std::string& cible, const std::string& jeton) const { return requeter(port, "GET", cible, {}, jeton); }

ReponseHttp Banc::post(const std::string& cible, const json& corps, const std::string& jeton) const {
    return requeter(port, "POST", cible, corps.dump(), jeton);
}

// A non-200 reply is recorded as a failure without stopping the test, and the returned token is
// then empty.
std::string Banc::connecter(const std::string& identifiant, const std::string& pin, const std::string& mdp) const {
    const auto r = post("/api/wifi/login", {{"identifiant", identifiant}, {"pin_hash_hex", pin}, {"mot_de_passe_hash_hex", mdp}});
    EXPECT_EQ(r.statut, 200) << r.corps;
    return r.json().value("token", std::string());
}

// A failed command is recorded without stopping the test; a missing result text gives null JSON,
// so callers see null members.
json Banc::commande(IssueCommande issue) const {
    EXPECT_TRUE(issue.ok) << issue.erreur;
    return issue.texte ? json::parse(*issue.texte) : json();
}

// Mirrors the location the server writes to: <LOCALAPPDATA>/KALOMA/<package>/wifi_state.json.
fs::path Banc::fichierEtat() const { return donnees.chemin / "KALOMA" / "com.kaloma.ptme" / "wifi_state.json"; }

}  // namespace kaloma::tests
