/*
 * Helpers over the account list in the Wi-Fi state: linear lookups by lowercased identifiant or
 * exact id that return a mutable pointer or null, role parsing from the exact "role" text, and a
 * public view that strips the salt and hashes.
 */
#include "comptes.h"

#include "lecture_json.h"
#include "texte.h"

namespace kaloma {

Json vueCompte(const Json& compte) {
    Json vue = compte;
    if (vue.is_object()) {
        // A non-object account is returned as an unchanged copy.
        for (const char* secret : {"sel_hex", "pin_hash_hex", "mot_de_passe_hash_hex"}) vue.erase(secret);
    }
    return vue;
}

Json* trouverCompteParIdentifiant(EtatWifi& etat, std::string_view identifiant_minuscules) {
    for (Json& compte : etat.comptes) {
        const std::string* identifiant = membreTexte(compte, "identifiant");
        // Only the stored identifier is lowercased here; the caller must pass the searched name
        // already lowercased.
        if (identifiant && minusculesAscii(*identifiant) == identifiant_minuscules) return &compte;
    }
    return nullptr;
}

Json* trouverCompteParId(EtatWifi& etat, std::string_view id) {
    for (Json& compte : etat.comptes) {
        const std::string* texte = membreTexte(compte, "id");
        // Ids are compared exactly, case included.
        if (texte && *texte == id) return &compte;
    }
    return nullptr;
}

Role roleDe(const Json& compte) {
    const std::string* role = membreTexte(compte, "role");
    if (role == nullptr) return Role::Inconnu;
    if (*role == ROLE_PROPRIETAIRE) return Role::Proprietaire;
    if (*role == "gestionnaire") return Role::Gestionnaire;
    if (*role == "operateur") return Role::Operateur;
    if (*role == "lecteur") return Role::Lecteur;
    return Role::Inconnu;
}

bool estRoleCollaborateur(Role role) { return role == Role::Gestionnaire || role == Role::Operateur || role == Role::Lecteur; }

bool peutSeConnecterParWifi(const Json& compte) { return estVrai(compte, "actif") && estRoleCollaborateur(roleDe(compte)); }

bool aMotDePasse(const Json& compte) {
    const std::string* hash = membreTexte(compte, "mot_de_passe_hash_hex");
    // An empty hash counts as having no password.
    return hash && !hash->empty();
}

}  // namespace kaloma
