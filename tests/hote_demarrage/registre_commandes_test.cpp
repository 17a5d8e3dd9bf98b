/*
 * Tests RegistreCommandes. The fixture registers three commands whose lambdas increment
 * executions, so a test can prove that a rejected call ran nothing. Arguments are checked against
 * a schema of named types (text, boolean, port) before a command runs. Schema failures, unknown
 * commands and exceptions come back as a ResultatCommande with ok false, a message and a null
 * result.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "registre_commandes.h"

using kaloma::RegistreCommandes;
using kaloma::ResultatCommande;
using kaloma::TypeArgument;
using nlohmann::json;

namespace {

struct RegistreTemoin : ::testing::Test {
    RegistreCommandes registre;
    int executions = 0;

    // SetUp runs before each TEST_F, so every test starts with a fresh registry and executions at
    // 0.
    void SetUp() override {
        registre.enregistrer("enregistrer", {{"nomFichier", TypeArgument::Texte}, {"ouvrirApres", TypeArgument::Booleen}},
                             [this](const json& a) {
                                 ++executions;
                                 return ResultatCommande::texte(a["nomFichier"].get<std::string>());
                             });
        registre.enregistrer("demarrer", {{"port", TypeArgument::Port}}, [this](const json& a) {
            ++executions;
            return ResultatCommande::texte(std::to_string(a["port"].get<int>()));
        });
        registre.enregistrer("arreter", {}, [this](const json&) {
            ++executions;
            return ResultatCommande::rien();
        });
    }
};

TEST_F(RegistreTemoin, RefuseAvantExecutionLesArgumentsManquantsOuMalTypes) {
    struct Cas {
        const char* commande;
        json arguments;
        const char* erreur;
    };
    // Types are strict: a number is not text; a string or 1 is not a boolean; and a string, a
    // fraction, null or an out-of-range value is not a port. A null arguments value counts as an
    // empty object, but an array is rejected.
    const Cas cas[] = {
        {"enregistrer", json::object(), "Argument manquant : nomFichier"},
        {"enregistrer", {{"nomFichier", "a.pdf"}}, "Argument manquant : ouvrirApres"},
        {"enregistrer", {{"nomFichier", 3}, {"ouvrirApres", true}}, "Argument invalide : nomFichier (texte attendu)"},
        {"enregistrer", {{"nomFichier", "a"}, {"ouvrirApres", "true"}}, "Argument invalide : ouvrirApres (booléen attendu)"},
        {"enregistrer", {{"nomFichier", "a"}, {"ouvrirApres", 1}}, "Argument invalide : ouvrirApres (booléen attendu)"},
        {"enregistrer", nullptr, "Argument manquant : nomFichier"},
        {"enregistrer", json::array({"a.pdf", true}), "Arguments invalides : objet JSON attendu"},
        {"demarrer", {{"port", 65536}}, "Argument invalide : port (entier de 0 à 65535 attendu)"},
        {"demarrer", {{"port", -1}}, "Argument invalide : port (entier de 0 à 65535 attendu)"},
        {"demarrer", {{"port", 47820.5}}, "Argument invalide : port (entier de 0 à 65535 attendu)"},
        {"demarrer", {{"port", "47820"}}, "Argument invalide : port (entier de 0 à 65535 attendu)"},
        {"demarrer", {{"port", nullptr}}, "Argument invalide : port (entier de 0 à 65535 attendu)"},
        {"inconnue", json::object(), "Commande inconnue : inconnue"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.commande) + " " + c.arguments.dump());
        const ResultatCommande r = registre.appeler(c.commande, c.arguments);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.erreur, c.erreur);
        EXPECT_TRUE(r.resultat.is_null());
    }
    // Zero executions proves that validation happens before any command body runs.
    EXPECT_EQ(executions, 0);
}

TEST_F(RegistreTemoin, ExecuteQuandLeSchemaEstRespecte) {
    // Extra keys such as en_plus are accepted and ignored.
    const auto r = registre.appeler("enregistrer", {{"nomFichier", "a.pdf"}, {"ouvrirApres", false}, {"en_plus", 1}});
    ASSERT_TRUE(r.ok) << r.erreur;
    EXPECT_EQ(r.resultat, json("a.pdf"));

    // 0 and 65535 are the inclusive ends of the accepted port range.
    for (int port : {0, 47820, 65535}) {
        const auto p = registre.appeler("demarrer", {{"port", port}});
        ASSERT_TRUE(p.ok) << p.erreur;
        EXPECT_EQ(p.resultat, json(std::to_string(port)));
    }
    // Sans argument attendu, null et objet vide conviennent.
    EXPECT_TRUE(registre.appeler("arreter", nullptr).ok);
    EXPECT_TRUE(registre.appeler("arreter", json::object()).resultat.is_null());
    // One call to enregistrer, three to demarrer and two to arreter give 1 + 3 + 2 = 6.
    EXPECT_EQ(executions, 6);
}

TEST_F(RegistreTemoin, UneExceptionDeLaCommandeDevientUneErreur) {
    // at() on a missing key throws a standard exception whose message follows the prefix. A
    // non-exception throw such as 42 gets "exception inconnue".
    registre.enregistrer("fragile", {}, [](const json& a) -> ResultatCommande {
        return ResultatCommande::texte(a.at("absente").get<std::string>());  // lève
    });
    registre.enregistrer("etrange", {}, [](const json&) -> ResultatCommande { throw 42; });
    const auto r = registre.appeler("fragile", json::object());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.erreur.starts_with("Erreur interne de la commande fragile : ")) << r.erreur;
    EXPECT_EQ(registre.appeler("etrange", nullptr).erreur, "Erreur interne de la commande etrange : exception inconnue");
}

// Registering an existing name throws logic_error and keeps the first registration in place.
TEST_F(RegistreTemoin, UnNomEnregistreDeuxFoisEstUneErreurDeDemarrage) {
    EXPECT_THROW(registre.enregistrer("arreter", {}, [](const json&) { return ResultatCommande::rien(); }),
                 std::logic_error);
    EXPECT_TRUE(registre.contient("arreter"));
    EXPECT_FALSE(registre.contient("absente"));
}

}  // namespace
