/*
 * Tests the embedded file table. PetiteTable builds entries the way the build does, compressing
 * each body with compresserPourTable. TableEmbarquee is then checked for path lookup rules, shared
 * content, content types and a corrupt entry. The last two tests inspect the table built into the
 * program through chercherFichierEmbarque and entreesEmbarquees.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "compression_test.h"
#include "fichiers_embarques.h"

using kaloma::FichierSource;
using kaloma::TableEmbarquee;

namespace {

// Petite table : même forme que celle produite à la construction.
struct PetiteTable {
    // emplace_back on a deque never moves existing elements, so string_views into earlier
    // compressed strings stay valid as more are added; a vector could reallocate and leave them
    // dangling.
    std::deque<std::string> compresses;
    std::vector<FichierSource> entrees;

    std::string_view compresser(const std::string& brut) { return compresses.emplace_back(compresserPourTable(brut)); }
    void ajouter(std::string_view cle, const std::string& brut) {
        // Each entry holds its key, the compressed bytes and the uncompressed size.
        entrees.push_back({cle, compresser(brut), brut.size()});
    }
};

PetiteTable construirePetiteTable() {
    PetiteTable t;
    t.ajouter("/index.html", "<!doctype html><div id=\"root\"></div>");
    t.ajouter("/icones/aide.svg", "<svg>aide</svg>");
    t.ajouter("/guide.html", "<p>guide</p>");
    t.ajouter("/manuel/index.html", "<p>manuel</p>");
    t.ajouter("/medias/logo ptme.png", "\x89PNG\r\n\x1a\n-logo");
    // A UTF-8 key and a U+FFFD key check that percent-decoded requests are matched after invalid
    // UTF-8 is replaced.
    t.ajouter("/\xC3\xA9t\xC3\xA9.json", "{}");
    t.ajouter("/\xEF\xBF\xBD.txt", "remplacement");
    // An empty body checks that a zero-length file is still served and not treated as missing.
    t.ajouter("/vide.css", "");
    // Deux clés, un seul contenu.
    const auto partage = t.compresser("\x89PNG\r\n\x1a\n-512");
    // Both keys share one compressed view. The size 12 is the raw length: 8 signature bytes plus
    // "-512".
    t.entrees.push_back({"/icon-512.png", partage, 12});
    t.entrees.push_back({"/medias/logos/logo-ptme-512.png", partage, 12});
    return t;
}

TEST(FichiersEmbarques, RegleDeRecherche) {
    const PetiteTable petite = construirePetiteTable();
    const TableEmbarquee table(petite.entrees);
    struct Cas {
        const char* demande;
        const char* cle;
    };
    // The cases show the rules. Empty and root requests give /index.html, a leading / is optional,
    // one trailing / is dropped, escapes are decoded, an extensionless name can resolve to .html
    // or /index.html, and anything unknown falls back to /index.html instead of failing.
    const Cas cas[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"//", "/index.html"},
        {"/icones/aide.svg", "/icones/aide.svg"},
        {"/icones/aide.svg/", "/icones/aide.svg"},
        {"icones/aide.svg", "/icones/aide.svg"},
        {"/icones/aide.svg//", "/index.html"},  // un seul "/" final est retiré
        {"/%69cones/aide%2esvg", "/icones/aide.svg"},
        {"/medias/logo%20ptme.png", "/medias/logo ptme.png"},
        {"/%C3%A9t%C3%A9.json", "/\xC3\xA9t\xC3\xA9.json"},
        {"/%FF.txt", "/\xEF\xBF\xBD.txt"},  // octet invalide → U+FFFD
        {"/%zz", "/index.html"},
        {"/guide", "/guide.html"},
        {"/manuel", "/manuel/index.html"},
        {"/manuel/", "/manuel/index.html"},
        {"/inconnu/page", "/index.html"},
        {"/icones/absente.svg", "/index.html"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.demande);
        const auto trouve = table.chercher(c.demande);
        // Because of the fallback, every request finds something, so has_value must hold in all
        // cases.
        ASSERT_TRUE(trouve.has_value());
        EXPECT_EQ(trouve->chemin, c.cle);
    }
    // octets points to the decompressed body; these lines check the trailing-slash path, the
    // fallback and the empty file.
    EXPECT_EQ(*table.chercher("/icones/aide.svg/")->octets, "<svg>aide</svg>");
    EXPECT_EQ(*table.chercher("/inconnu")->octets, "<!doctype html><div id=\"root\"></div>");
    EXPECT_EQ(*table.chercher("/vide.css")->octets, "");
}

TEST(FichiersEmbarques, ContenusPartagesEtTypes) {
    const PetiteTable petite = construirePetiteTable();
    const TableEmbarquee table(petite.entrees);
    const auto a = table.chercher("/icon-512.png");
    const auto b = table.chercher("/medias/logos/logo-ptme-512.png");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a->octets, *b->octets);
    // Equal pointers prove the two keys share one decompressed buffer, not just equal bytes.
    EXPECT_EQ(a->octets.get(), b->octets.get());  // décompressé une seule fois

    EXPECT_EQ(table.chercher("/")->type_contenu, "text/html; charset=utf-8");
    EXPECT_EQ(table.chercher("/icones/aide.svg")->type_contenu, "image/svg+xml");
    EXPECT_EQ(a->type_contenu, "image/png");
    EXPECT_EQ(table.chercher("/%C3%A9t%C3%A9.json")->type_contenu, "application/json");
}

// The extension decides first, regardless of case (ICON-192.PNG). Without one, the leading bytes
// decide: PNG signature, HTML doctype, XML/SVG header, otherwise application/octet-stream.
TEST(FichiersEmbarques, TypeDeContenuSelonNomPuisContenu) {
    struct Cas {
        const char* nom;
        std::string octets;
        const char* type;
    };
    const Cas cas[] = {
        {"/index.html", "", "text/html; charset=utf-8"},
        {"/assets/index-AbC.js", "", "text/javascript; charset=utf-8"},
        {"/assets/index-AbC.css", "", "text/css; charset=utf-8"},
        {"/favicon.svg", "", "image/svg+xml"},
        {"/ICON-192.PNG", "", "image/png"},
        {"/donnees.json", "", "application/json"},
        {"/favicon.ico", "", "image/x-icon"},
        {"/sans-extension", "\x89PNG\r\n\x1a\nxx", "image/png"},
        {"/sans-extension", "<!DOCTYPE html><html>", "text/html; charset=utf-8"},
        {"/sans-extension", "<?xml version=\"1.0\"?><svg xmlns=''>", "image/svg+xml"},
        {"/sans-extension", "binaire", "application/octet-stream"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(kaloma::typeContenu(c.nom, c.octets), c.type);
    }
}

TEST(FichiersEmbarques, UneEntreeCorrompueNEstPasServie) {
    PetiteTable t;
    t.ajouter("/index.html", "<p>accueil</p>");
    // The declared size is 40 and the bytes are not a valid compressed stream. The lookup falls
    // back to /index.html instead of serving the broken entry.
    t.entrees.push_back({"/casse.js", "\x01\x02octets corrompus", 40});
    const TableEmbarquee table(t.entrees);
    EXPECT_EQ(table.chercher("/casse.js")->chemin, "/index.html");
}

// Checks the built table: the root serves the client page with its relative ./assets/ references,
// and every key in entreesEmbarquees finds itself with its recorded uncompressed size.
TEST(FichiersEmbarques, LaTableConstruiteContientLaPageDuClient) {
    const auto page = kaloma::chercherFichierEmbarque("/");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->chemin, "/index.html");
    EXPECT_EQ(page->type_contenu, "text/html; charset=utf-8");
    EXPECT_NE(page->octets->find("<div id=\"root\">"), std::string::npos);
    EXPECT_NE(page->octets->find("./assets/"), std::string::npos);
    // Chaque clé de la table se retrouve à l'identique.
    for (const auto& entree : kaloma::entreesEmbarquees()) {
        SCOPED_TRACE(std::string(entree.chemin));
        const auto f = kaloma::chercherFichierEmbarque(entree.chemin);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->chemin, entree.chemin);
        EXPECT_EQ(f->octets->size(), entree.taille);
    }
}

TEST(FichiersEmbarques, LaTableConstruiteContientLesImagesAttendues) {
    // Les pages et le serveur du réseau local demandent ces chemins exacts.
    const char* attendus[] = {"/favicon.ico", "/favicon.svg", "/favicon-16x16.png", "/favicon-32x32.png",
                              "/icon-192.png", "/icon-256.png", "/icon-512.png", "/medias/logos/favicon.svg",
                              "/medias/logos/logo-ptme-512.png", "/medias/logos/logo-ptme-hdr.svg",
                              "/icones/aide.svg", "/icones/recherche.svg"};
    for (const char* chemin : attendus) {
        SCOPED_TRACE(chemin);
        const auto f = kaloma::chercherFichierEmbarque(chemin);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->chemin, chemin);
    }
    // Paths that share an image in the built table must return identical bytes.
    const auto grande = kaloma::chercherFichierEmbarque("/icon-512.png");
    const auto logo = kaloma::chercherFichierEmbarque("/medias/logos/logo-ptme-512.png");
    EXPECT_EQ(*grande->octets, *logo->octets);
    EXPECT_EQ(*kaloma::chercherFichierEmbarque("/favicon.svg")->octets,
              *kaloma::chercherFichierEmbarque("/medias/logos/favicon.svg")->octets);
    EXPECT_EQ(kaloma::chercherFichierEmbarque("/icon-256.png")->type_contenu, "image/png");
}

}  // namespace
