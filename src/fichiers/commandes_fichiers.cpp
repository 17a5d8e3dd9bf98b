#include "commandes_fichiers.h"

#include <filesystem>
#include <system_error>

#include "base64.h"
#include "chemins_utf8.h"
#include "dossiers.h"
#include "fichier_entier.h"
#include "nettoyer_nom.h"
#include "noms_permis.h"
#include "ouverture_externe.h"
#include "utf8.h"

namespace kaloma {

namespace fs = std::filesystem;

namespace {

fs::path baseEnregistrement() {
    if (auto documents = dossierDocuments()) return *documents;
    if (auto locales = dossierDonneesLocales()) return *locales;
    return dossierTemporaire();
}

// Crée le dossier de l'application (et ses parents manquants) pour l'utilisateur seul : ses listes et PDF
// portent des données de santé. Un fichier ordinaire à sa place est une erreur.
std::string creerDossier(const fs::path& dossier) {
    if (auto erreur = creerDossiersPrives(dossier); !erreur.empty()) return erreur;
    restreindreDossier(dossier);
    return {};
}

bool contientCaractereDeControle(const std::string& texte) {
    for (const char c : texte) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

}  // namespace

std::string dossierBaseEnregistrement() { return remplacerUtf8Invalide(texteUtf8(baseEnregistrement())); }

CheminOuErreur enregistrer_fichier_local(const DemandeEnregistrement& demande) {
    const std::string dossier = nettoyerNomDossier(demande.dossierApp, DOSSIER_PAR_DEFAUT);
    // Le nom envoyé puis le nom nettoyé : « x.bat. » ne devient pas « x.bat » permis, ni l'inverse.
    if (auto refus = refusNomFichier(demande.nomFichier, demande.ouvrirApres); !refus.empty()) return {false, {}, refus};
    const std::string fichier = nettoyerNomDossier(demande.nomFichier, FICHIER_PAR_DEFAUT);
    if (auto refus = refusNomFichier(fichier, demande.ouvrirApres); !refus.empty()) return {false, {}, refus};
    const OctetsOuErreur octets = decoderBase64(demande.contenuBase64);
    if (!octets.ok) return {false, {}, octets.erreur};

    const fs::path cible = baseEnregistrement() / cheminUtf8(dossier);
    if (auto erreur = creerDossier(cible); !erreur.empty()) {
        return {false, {}, "Création dossier impossible : " + erreur};
    }
    const fs::path chemin = cible / cheminUtf8(fichier);
    if (auto erreur = ecrireFichierEntier(chemin, octets.octets); !erreur.empty()) {
        return {false, {}, "Écriture fichier impossible : " + erreur};
    }
    // Un échec de l'ouverture après un enregistrement réussi reste silencieux.
    const std::string texte = texteUtf8(chemin);
    if (demande.ouvrirApres) (void)ouvrirAvecApplicationParDefaut(texte);
    return {true, remplacerUtf8Invalide(texte), {}};
}

std::string ouvrir_url_externe(const std::string& url) {
    // Seul WhatsApp est permis ; un caractère de contrôle n'a rien à faire dans un lien construit par le client.
    if (!url.starts_with(PREFIXE_LIEN_AUTORISE) || contientCaractereDeControle(url)) return REFUS_LIEN;
    if (auto erreur = ouvrirAvecApplicationParDefaut(url); !erreur.empty()) {
        return "Ouverture externe impossible : " + erreur;
    }
    return {};
}

void enregistrerCommandesFichiers(RegistreCommandes& registre) {
    registre.enregistrer("enregistrer_fichier_local",
                         {{"dossierApp", TypeArgument::Texte},
                          {"nomFichier", TypeArgument::Texte},
                          {"contenuBase64", TypeArgument::Texte},
                          {"ouvrirApres", TypeArgument::Booleen}},
                         [](const nlohmann::json& a) {
                             const auto r = enregistrer_fichier_local({a["dossierApp"].get<std::string>(),
                                                                       a["nomFichier"].get<std::string>(),
                                                                       a["contenuBase64"].get<std::string>(),
                                                                       a["ouvrirApres"].get<bool>()});
                             return r.ok ? ResultatCommande::texte(r.chemin) : ResultatCommande::echec(r.erreur);
                         });
    registre.enregistrer("ouvrir_url_externe", {{"url", TypeArgument::Texte}}, [](const nlohmann::json& a) {
        const std::string erreur = ouvrir_url_externe(a["url"].get<std::string>());
        return erreur.empty() ? ResultatCommande::rien() : ResultatCommande::echec(erreur);
    });
}

}  // namespace kaloma
