// Branchement des six commandes sur le registre partagé par le pont de la fenêtre et la console.
#include "commandes.h"
#include "lecture_json.h"
#include "registre_commandes.h"

namespace kaloma {

namespace {

// Failure is checked first, so a failed outcome's text is ignored; otherwise there is a text
// result or an empty one.
ResultatCommande versResultat(IssueCommande issue) {
    if (!issue.ok) return ResultatCommande::echec(std::move(issue.erreur));
    if (issue.texte) return ResultatCommande::texte(std::move(*issue.texte));
    return ResultatCommande::rien();
}

}  // namespace

void enregistrerCommandesCollaboration(RegistreCommandes& registre, ObjetsPartages& objets, FonctionRecherche chercher) {
    registre.enregistrer("demarrer_serveur_wifi", {{"port", TypeArgument::Port}, {"snapshotJson", TypeArgument::Texte}},
                         [&objets, chercher](const Json& a) {
                             // A port that entierNonSigne cannot read becomes 0. The cast keeps
                             // only the low 16 bits of whatever value it yields.
                             const auto port = static_cast<std::uint16_t>(entierNonSigne(a.at("port")).value_or(0));
                             // get_ref borrows the string held in the arguments, valid only for
                             // the duration of this call.
                             return versResultat(demarrerServeurWifi(objets, chercher, port, a.at("snapshotJson").get_ref<const std::string&>()));
                         });
    registre.enregistrer("arreter_serveur_wifi", {}, [&objets](const Json&) { return versResultat(arreterServeurWifi(objets)); });
    registre.enregistrer("etat_serveur_wifi", {}, [&objets](const Json&) { return versResultat(etatServeurWifi(objets)); });
    registre.enregistrer("maj_snapshot_wifi", {{"snapshotJson", TypeArgument::Texte}}, [&objets](const Json& a) {
        // Sans copie : l'instantané fait plusieurs Mo.
        return versResultat(majSnapshotWifi(objets, a.at("snapshotJson").get_ref<const std::string&>()));
    });
    registre.enregistrer("tirer_mutations_wifi", {}, [&objets](const Json&) { return versResultat(tirerMutationsWifi(objets)); });
    registre.enregistrer("revoquer_toutes_sessions_wifi", {},
                         [&objets](const Json&) { return versResultat(revoquerToutesSessionsWifi(objets)); });
    registre.enregistrer("lever_blocage_wifi", {{"identifiant", TypeArgument::Texte}}, [&objets](const Json& a) {
        // The identifier and the token are copied out with get, unlike the snapshot, which is
        // borrowed.
        return versResultat(leverBlocageWifi(objets, a.at("identifiant").get<std::string>()));
    });
    registre.enregistrer("revoquer_session_wifi", {{"token", TypeArgument::Texte}}, [&objets](const Json& a) {
        return versResultat(revoquerSessionWifi(objets, a.at("token").get<std::string>()));
    });
}

}  // namespace kaloma
