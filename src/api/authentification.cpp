#include "authentification.h"

#include "comptes.h"
#include "jetons.h"
#include "lecture_json.h"
#include "sessions.h"

namespace kaloma {

namespace {

Authentification refus(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

Authentification authentifierSession(EtatWifi& etat, std::string_view jeton, std::uint64_t maintenant) {
    if (jeton.empty()) return refus("Jeton de session manquant.");
    Json* session = nullptr;
    // Toutes les sessions sont comparées, sans arrêt au premier jeton égal.
    for (Json& s : etat.sessions) {
        if (comparerJeton(texteOuDefaut(s, "token"), jeton) && session == nullptr) session = &s;
    }
    if (session == nullptr) return refus("Session inconnue ou expirée.");
    if (estVrai(*session, "revoquee")) {
        if (texteOuDefaut(*session, "fin") == FIN_REMPLACEE) {
            return refus("Session fermée : ce compte a ouvert plus de 10 sessions. Reconnectez-vous.");
        }
        return refus("Session révoquée par le Propriétaire.");
    }
    if (membreEntierNonSigne(*session, "expire_le_ms").value_or(0) < maintenant) {
        (*session)["revoquee"] = true;
        return refus("Session expirée (durée maximale de 24 heures atteinte).");
    }
    if (inactiviteMs(*session, maintenant) > INACTIVITE_MAX_MS) {
        (*session)["revoquee"] = true;
        return refus("Session expirée après 5 minutes d'inactivité.");
    }
    const Json* compte = trouverCompteParId(etat, texteOuDefaut(*session, "compte_id"));
    if (compte == nullptr) return refus("Compte collaborateur introuvable.");
    // Une session du propriétaire (ouverte avant que le Wi-Fi lui soit fermé), ou d'un compte au rôle inconnu,
    // ne sert plus : seuls les trois rôles de collaborateur lisent.
    if (!estRoleCollaborateur(roleDe(*compte))) {
        (*session)["revoquee"] = true;
        return refus("Compte collaborateur introuvable.");
    }
    if (!estVrai(*compte, "actif")) {
        (*session)["revoquee"] = true;
        return refus("Ce compte a été révoqué par le Propriétaire.");
    }
    (*session)["derniere_activite_ms"] = maintenant;
    return {*compte, {}};
}

}  // namespace kaloma
