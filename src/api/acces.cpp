// Points d'accès sans session : info, sel, invitation, connexion ; et la déconnexion.
#include "comptes.h"
#include "fichier_etat.h"
#include "jetons.h"
#include "lecture_json.h"
#include "limiteur_essais.h"
#include "sels_factices.h"
#include "points_acces.h"
#include "reponses_json.h"
#include "temps.h"
#include "texte.h"
#include "url.h"
#include "sessions.h"

namespace kaloma {

namespace {

// Cap in code points, not bytes, applied to device_label through premiersCaracteres.
constexpr std::size_t LONGUEUR_MAX_APPAREIL = 80;
// Sel de 16 octets et empreintes PBKDF2 de 32 octets, en hexadécimal minuscule, comme le client les produit.
constexpr std::size_t LONGUEUR_SEL_HEX = 32;
constexpr std::size_t LONGUEUR_EMPREINTE_HEX = 64;

// Only lowercase digits pass: a 32-character salt containing "A" is rejected, as is any length
// other than the one given.
bool estHexDeLongueur(const std::string& texte, std::size_t longueur) {
    return texte.size() == longueur && texte.find_first_not_of("0123456789abcdef") == std::string::npos;
}
// Un seul message pour un compte inconnu, révoqué avant preuve, propriétaire, un PIN ou un mot de passe faux :
// la réponse ne dit pas lequel des secrets (ni quel nom) est bon.
constexpr std::string_view REFUS_CONNEXION = "Identifiant, code PIN ou mot de passe incorrect.";

// Rate-limit refusal: status 429 with a message built from the wait in milliseconds.
Reponse tropDEssais(std::uint64_t attente_ms) { return erreurJson(429, messageTropDEssais(attente_ms)); }

// Rachat d'un code, une fois le ralentissement passé.
Reponse evaluerCode(EtatWifi& etat, const Requete& requete);

// The dummy-salt key is created on first use and stored in the state, so later calls reuse the
// same key.
const std::string& cleSelsFactices(EtatWifi& etat) {
    if (etat.cle_sels_factices.empty()) etat.cle_sels_factices = genererJeton();
    return etat.cle_sels_factices;
}

// Valeur du premier paramètre nommé exactement `nom`, décodée ; vide sans lui.
std::string parametreRequete(std::string_view requete, std::string_view nom) {
    // Splits the query on '&' and compares each name undecoded; only the value is decoded, e.g.
    // "a=1&identifiant=Bob%20X" gives "Bob X", while a bare "identifiant" without '=' gives an
    // empty string.
    while (true) {
        const auto esperluette = requete.find('&');
        const std::string_view morceau = requete.substr(0, esperluette);
        const auto egal = morceau.find('=');
        if (morceau.substr(0, egal) == nom) {
            return egal == std::string_view::npos ? std::string() : decoderUrl(morceau.substr(egal + 1));
        }
        if (esperluette == std::string_view::npos) return {};
        requete.remove_prefix(esperluette + 1);
    }
}

// Les 80 premiers caractères (points de code, le texte étant de l'UTF-8 valide).
std::string premiersCaracteres(const std::string& texte, std::size_t nombre) {
    // Counts code points by skipping continuation bytes (10xxxxxx) and cuts at the lead byte of
    // the next one, so a multibyte character is never split: with 2 on "éab" (C3 A9 61 62) the cut
    // falls at byte 3, giving "éa".
    std::size_t compte = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const auto octet = static_cast<unsigned char>(texte[i]);
        if ((octet & 0xC0) != 0x80) {
            if (compte == nombre) return texte.substr(0, i);
            ++compte;
        }
    }
    return texte;
}

}  // namespace

Json lireCorpsJson(const std::string& corps) {
    // Imbrication bornée : un corps trop profond est un JSON invalide, donc un objet vide.
    std::optional<Json> document = analyserJson(corps);
    // A parse failure or a non-object body (array, number) becomes an empty object, so callers'
    // field lookups simply see every field as missing.
    if (!document || !document->is_object()) return Json::object();
    return std::move(*document);
}

// Needs no session; the structure name falls back to a default when the pushed structure lacks it.
Reponse repondreInfo(const EtatWifi& etat) {
    return reponseJson(200, Json{
                                {"mode_principal", true},
                                {"app_nom", etat.app_nom},
                                {"app_version", etat.app_version},
                                {"structure_nom", texteOuDefaut(etat.structure, "nomOrganisme", "Mon Entreprise")},
                                {"revision", etat.revision},
                            });
}

Reponse repondreSel(EtatWifi& etat, const Requete& requete) {
    // Trimmed and lowercased because the account lookup compares against lowercased identifiers.
    const std::string identifiant = minusculesAscii(rogner(parametreRequete(requete.requete, "identifiant")));
    const Json* compte = trouverCompteParIdentifiant(etat, identifiant);
    // Même forme de réponse pour un nom qui ne peut pas se connecter : les noms ne s'énumèrent pas.
    if (compte == nullptr || !peutSeConnecterParWifi(*compte)) {
        // The dummy reply always claims a password and no first access, so it matches the shape of
        // a real account's reply.
        return reponseJson(200, Json{
                                    {"ok", true},
                                    {"sel_hex", selFactice(cleSelsFactices(etat), identifiant)},
                                    {"a_mot_de_passe", true},
                                    {"premier_acces", false},
                                });
    }
    return reponseJson(200, Json{
                                {"ok", true},
                                {"sel_hex", texteOuDefaut(*compte, "sel_hex")},
                                {"a_mot_de_passe", aMotDePasse(*compte)},
                                {"premier_acces", estVrai(*compte, "premier_acces")},
                            });
}

Reponse repondreRejoindre(EtatWifi& etat, const Requete& requete) {
    // Throttling is checked before the code is looked at, and any non-200 result counts as a
    // failed attempt, including expired, cancelled or used invitations.
    if (const auto attente = etat.limiteur.attenteCode(requete.adresse_client)) return tropDEssais(*attente);
    Reponse reponse = evaluerCode(etat, requete);
    if (reponse.statut != 200) etat.limiteur.echecCode(requete.adresse_client);
    return reponse;
}

namespace {

Reponse evaluerCode(EtatWifi& etat, const Requete& requete) {
    const Json corps = lireCorpsJson(requete.corps);
    const std::string code(rogner(texteOuDefaut(corps, "code")));
    Json* invitation = nullptr;
    for (Json& i : etat.invitations) {
        const std::string* c = membreTexte(i, "code");
        if (c && *c == code) {
            invitation = &i;
            break;
        }
    }
    if (invitation == nullptr) return erreurJson(404, "Code d'invitation introuvable sur l'appareil maître.");
    const std::string statut = texteOuDefaut(*invitation, "statut");
    if (statut == "consommee") return erreurJson(400, "Cette invitation a déjà été utilisée.");
    if (statut == "annulee") return erreurJson(400, "Cette invitation a été annulée.");
    const auto expire = membreEntierNonSigne(*invitation, "expire_le_ms");
    // An absent or zero expiry never expires; an expired invitation is marked "expiree" and
    // flagged for saving before the 400 is returned.
    if (expire && *expire != 0 && *expire < maintenantMs()) {
        (*invitation)["statut"] = "expiree";
        etat.invitations_modifiees = true;
        return erreurJson(400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
    }
    const std::string* collaborateur = membreTexte(*invitation, "collaborateur_id");
    const std::string* identifiant_invite = membreTexte(*invitation, "identifiant");
    const std::string identifiant = identifiant_invite ? minusculesAscii(*identifiant_invite) : std::string();
    const Json* compte = nullptr;
    for (const Json& c : etat.comptes) {
        const std::string* id = membreTexte(c, "id");
        const std::string* ident = membreTexte(c, "identifiant");
        // The account matches either by the invitation's collaborator id or by its identifiant
        // compared case-insensitively; the first match wins.
        if ((collaborateur && id && *id == *collaborateur) || (identifiant_invite && ident && minusculesAscii(*ident) == identifiant)) {
            compte = &c;
            break;
        }
    }
    // An account that is not a collaborator is reported as not found rather than as the wrong
    // role.
    if (compte == nullptr || !estRoleCollaborateur(roleDe(*compte))) {
        return erreurJson(404, "Compte collaborateur associé introuvable.");
    }
    if (!estVrai(*compte, "actif")) return erreurJson(403, "Ce compte collaborateur a été révoqué.");
    (*invitation)["statut"] = "reservee";
    etat.invitations_modifiees = true;
    return reponseJson(200, Json{
                                {"ok", true},
                                {"identifiant", texteOuDefaut(*compte, "identifiant")},
                                {"nom_complet", texteOuDefaut(*compte, "nom_complet")},
                                {"role", texteOuDefaut(*compte, "role", "operateur")},
                                {"premier_acces", estVrai(*compte, "premier_acces")},
                                {"a_mot_de_passe", aMotDePasse(*compte)},
                                {"sel_hex", texteOuDefaut(*compte, "sel_hex")},
                            });
}

}  // namespace

Reponse repondreConnexion(EtatWifi& etat, const Requete& requete) {
    const Json corps = lireCorpsJson(requete.corps);
    const std::string identifiant = minusculesAscii(rogner(texteOuDefaut(corps, "identifiant")));
    const std::string code_invite(rogner(texteOuDefaut(corps, "code_invite")));
    const std::string* appareil = membreTexte(corps, "device_label");
    // The label is cut to 80 code points; an absent or non-text label gets a default.
    const std::string device_label = appareil ? premiersCaracteres(*appareil, LONGUEUR_MAX_APPAREIL) : "Appareil collaborateur";

    LimiteurEssais& limiteur = etat.limiteur;
    Json* compte = trouverCompteParIdentifiant(etat, identifiant);
    const bool existe = compte != nullptr;
    // Whether the name exists is passed to the limiter, and throttling is checked before any
    // secret is compared.
    if (const auto attente = limiteur.attenteConnexion(requete.adresse_client, identifiant, existe)) return tropDEssais(*attente);
    // Every refusal goes through this lambda, so each failure is counted and the reply is
    // identical whatever the cause.
    const auto refuser = [&] {
        limiteur.echecConnexion(requete.adresse_client, identifiant, existe);
        return erreurJson(401, REFUS_CONNEXION);
    };
    // Le poste du propriétaire est le bureau : son PIN n'est jamais évalué depuis le Wi-Fi ; un rôle inconnu
    // n'ouvre rien non plus.
    if (compte == nullptr || !estRoleCollaborateur(roleDe(*compte))) return refuser();
    // Les deux secrets sont toujours comparés : le temps de réponse ne dit pas lequel est faux.
    const bool pin_bon = comparerJeton(texteOuDefaut(corps, "pin_hash_hex"), texteOuDefaut(*compte, "pin_hash_hex"));
    // An account without a stored password hash is checked on the PIN alone.
    const bool mdp_bon = !aMotDePasse(*compte) ||
                         comparerJeton(texteOuDefaut(corps, "mot_de_passe_hash_hex"), texteOuDefaut(*compte, "mot_de_passe_hash_hex"));
    if (!pin_bon || !mdp_bon) return refuser();
    // The success is recorded once both secrets match, before the revocation check, so a revoked
    // user who knows the secrets is no longer throttled.
    limiteur.succesConnexion(requete.adresse_client, identifiant);
    // La révocation n'est dite qu'à qui connaît les secrets.
    if (!estVrai(*compte, "actif")) return erreurJson(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");
    // On first access the client must send a new salt and hashes; they replace the stored ones and
    // premier_acces is cleared before the session is created.
    if (estVrai(*compte, "premier_acces")) {
        const std::string sel = texteOuDefaut(corps, "nouveau_sel_hex");
        const std::string pin = texteOuDefaut(corps, "nouveau_pin_hash_hex");
        const std::string mdp = texteOuDefaut(corps, "nouveau_mdp_hash_hex");
        if (sel.empty() || pin.empty() || mdp.empty()) {
            return erreurJson(400,
                              "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) "
                              "et votre nouveau PIN à 6 chiffres.");
        }
        // Un sel ou une empreinte qui n'en est pas une rendrait le compte inutilisable (ou trivial) pour toujours.
        if (!estHexDeLongueur(sel, LONGUEUR_SEL_HEX) || !estHexDeLongueur(pin, LONGUEUR_EMPREINTE_HEX) ||
            !estHexDeLongueur(mdp, LONGUEUR_EMPREINTE_HEX)) {
            return erreurJson(400, "Premier accès : nouveau sel ou nouvelles empreintes illisibles. Réessayez depuis la page de connexion.");
        }
        (*compte)["sel_hex"] = sel;
        (*compte)["pin_hash_hex"] = pin;
        (*compte)["mot_de_passe_hash_hex"] = mdp;
        (*compte)["premier_acces"] = false;
        etat.comptes_modifies = true;
    }
    // Every invitation carrying this code is marked consumed, not just the first; a code that
    // matches none is silently ignored.
    if (!code_invite.empty()) {
        for (Json& invitation : etat.invitations) {
            const std::string* code = membreTexte(invitation, "code");
            if (code && *code == code_invite) {
                invitation["statut"] = "consommee";
                etat.invitations_modifiees = true;
            }
        }
    }
    // The new session expires DUREE_SESSION_MS after creation; the token is copied out before the
    // session is moved into the list.
    const std::uint64_t maintenant = maintenantMs();
    Json session = Json::object();
    session["token"] = genererJeton();
    session["compte_id"] = texteOuDefaut(*compte, "id");
    session["identifiant"] = texteOuDefaut(*compte, "identifiant");
    session["nom_complet"] = texteOuDefaut(*compte, "nom_complet");
    session["role"] = texteOuDefaut(*compte, "role", "operateur");
    session["device_label"] = device_label;
    session["cree_le_ms"] = maintenant;
    session["derniere_activite_ms"] = maintenant;
    session["expire_le_ms"] = maintenant + DUREE_SESSION_MS;
    session["revoquee"] = false;
    const std::string token = session["token"].get<std::string>();
    etat.sessions.push_back(std::move(session));
    // The cap on sessions per account is applied before saving, so the saved state never holds
    // more than the cap allows.
    plafonnerSessions(etat, texteOuDefaut(*compte, "id"), maintenant);
    sauverEtatWifi(etat);
    return reponseJson(200, Json{
                                {"ok", true},
                                {"token", token},
                                {"compte", vueCompte(*compte)},
                                {"structure", etat.structure},
                                {"revision", etat.revision},
                            });
}

// Every session whose token matches is revoked, and the state is saved immediately; a token
// matching no session still gets ok.
Reponse repondreDeconnexion(EtatWifi& etat, const Requete& requete) {
    for (Json& session : etat.sessions) {
        if (comparerJeton(texteOuDefaut(session, "token"), requete.jeton)) session["revoquee"] = true;
    }
    sauverEtatWifiAussitot(etat);
    return reponseJson(200, Json{{"ok", true}});
}

}  // namespace kaloma
