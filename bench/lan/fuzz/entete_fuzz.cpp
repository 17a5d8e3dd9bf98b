// Cible libFuzzer : analyse de la tête de requête et décodage des chemins, sans socket.
// Un invariant violé arrête la cible (trap), comme un plantage.
#include "limites.h"
#include "requete.h"
#include "url.h"
#include "utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void verifier(bool condition) {
    if (!condition) __builtin_trap();
}

bool estUtf8Valide(std::string_view texte) { return kaloma::remplacerUtf8Invalide(texte) == texte; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);

    const auto e = kaloma::analyserEntete(octets);
    if (e.issue == kaloma::IssueEntete::Complete) {
        verifier(e.fin_entete >= 4 && e.fin_entete <= octets.size());
        verifier(octets.substr(e.fin_entete - 4, 4) == "\r\n\r\n");
        verifier(!e.requete.methode.empty());
        verifier(e.longueur_corps <= kaloma::TAILLE_MAX_CORPS);
        verifier(estUtf8Valide(e.requete.methode) && estUtf8Valide(e.requete.chemin) && estUtf8Valide(e.requete.jeton));
        verifier(e.requete.methode.find_first_of(" \t\r\n") == std::string::npos);
    } else if (e.issue == kaloma::IssueEntete::TropGrande) {
        verifier(octets.size() > kaloma::TAILLE_MAX_ENTETE);
    }

    const std::string decode = kaloma::decoderUrl(octets);
    verifier(estUtf8Valide(decode));
    verifier(kaloma::lireLongueurContenu(octets) <= kaloma::TAILLE_MAX_CORPS);
    return 0;
}
