// Cible libFuzzer : analyse de la tête de requête et décodage des chemins, sans socket.
// Un invariant violé arrête la cible (trap), comme un plantage.
#include "lecture_json.h"
#include "limites.h"
#include "requete.h"
#include "url.h"
#include "utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>
#include <algorithm>

namespace {

// Any failed check raises a trap, so libFuzzer records the input as a crash just as it would a
// real fault.
void verifier(bool condition) {
    if (!condition) __builtin_trap();
}

// UTF-8 validity is checked by round trip: a text is valid exactly when replacing its invalid
// sequences leaves it unchanged.
bool estUtf8Valide(std::string_view texte) { return kaloma::remplacerUtf8Invalide(texte) == texte; }

// Profondeur d'un arbre, sans récursion.
std::size_t profondeur(const nlohmann::json& racine) {
    // An explicit stack of (node, level) pairs keeps deeply nested input from exhausting the call
    // stack; a scalar adds nothing, and a container at level n raises the maximum to n+1, so [[1]]
    // gives 2.
    std::size_t maximum = 0;
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pile{{&racine, 0}};
    while (!pile.empty()) {
        const auto [noeud, niveau] = pile.back();
        pile.pop_back();
        if (!noeud->is_structured()) continue;
        maximum = std::max(maximum, niveau + 1);
        for (const auto& enfant : *noeud) pile.emplace_back(&enfant, niveau + 1);
    }
    return maximum;
}

// Le corps d'une requête suit le chemin des points d'accès : analyse bornée, copie puis sérialisation.
void verifierCorpsJson(std::string_view corps) {
    // Input that does not parse is not a failure here; only a parsed document must stay within the
    // depth limit and survive copy, serialization and reparsing.
    const auto document = kaloma::analyserJson(corps);
    if (!document) return;
    verifier(profondeur(*document) <= kaloma::PROFONDEUR_MAX_JSON);
    const nlohmann::json copie = *document;
    verifier(kaloma::analyserJson(kaloma::versTexteJson(copie)).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);

    const auto e = kaloma::analyserEntete(octets);
    if (e.issue == kaloma::IssueEntete::Complete) {
        // A complete header ends with the blank line, so its end offset is at least 4 and the four
        // bytes before it must be CRLF CRLF; what follows is checked as a JSON body.
        verifier(e.fin_entete >= 4 && e.fin_entete <= octets.size());
        verifier(octets.substr(e.fin_entete - 4, 4) == "\r\n\r\n");
        verifier(!e.requete.methode.empty());
        verifier(e.longueur_corps <= kaloma::TAILLE_MAX_CORPS);
        verifier(estUtf8Valide(e.requete.methode) && estUtf8Valide(e.requete.chemin) && estUtf8Valide(e.requete.jeton));
        verifier(e.requete.methode.find_first_of(" \t\r\n") == std::string::npos);
        verifierCorpsJson(octets.substr(e.fin_entete));
    } else if (e.issue == kaloma::IssueEntete::TropGrande) {
        // A too-large verdict is only accepted when the input really exceeds the header limit.
        verifier(octets.size() > kaloma::TAILLE_MAX_ENTETE);
    }

    // These run on every input, complete header or not: decoding arbitrary percent sequences must
    // still yield valid UTF-8, and no declared length may exceed the body limit.
    const std::string decode = kaloma::decoderUrl(octets);
    verifier(estUtf8Valide(decode));
    verifier(kaloma::lireLongueurContenu(octets) <= kaloma::TAILLE_MAX_CORPS);
    return 0;
}
