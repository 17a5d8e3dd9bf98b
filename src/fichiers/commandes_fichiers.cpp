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

// Crée le dossier (et ses parents manquants) pour l'utilisateur seul : ses listes et PDF portent des données de
// santé. Seul le dossier propre à l'application est refermé s'il existait ; un dossier choisi par l'utilisatrice
// garde ses droits. Un fichier ordinaire à sa place est une erreur.
std::string creerDossier(const fs::path& dossier, bool restreindre, bool& refus) {
    refus = false;
    if (auto erreur = creerDossiersPrives(dossier); !erreur.empty()) {
        // Le refus d'accès se lit sur le code du système, plus sûr que sur son texte.
        std::error_code code;
        fs::create_directories(dossier, code);
        refus = (code && estAccesRefuse(code)) || estAccesRefuse(erreur);
        return erreur;
    }
    if (restreindre) restreindreDossier(dossier);
    return {};
}

// Argument facultatif : absent ou d'un autre type, il vaut vide.
std::string texteFacultatif(const nlohmann::json& arguments, const char* cle) {
    const auto it = arguments.find(cle);
    return it != arguments.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool contientCaractereDeControle(const std::string& texte) {
    for (const char c : texte) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

// Dossier des documents : le dossier choisi tel quel (absolu, sans caractère de contrôle), sinon Documents +
// le sous-dossier de l'application.
CheminOuErreur dossierCible(const std::string& dossierApp, const std::string& dossierBase) {
    if (dossierBase.empty()) {
        return {true, texteUtf8(baseEnregistrement() / cheminUtf8(nettoyerNomDossier(dossierApp, DOSSIER_PAR_DEFAUT))), {}};
    }
    const fs::path choisi = cheminUtf8(dossierBase).lexically_normal();
    if (contientCaractereDeControle(dossierBase) || !choisi.is_absolute()) {
        return {false, {}, "Dossier des documents invalide : chemin absolu attendu (" + remplacerUtf8Invalide(dossierBase) + ")"};
    }
    return {true, texteUtf8(choisi), {}};
}

// Un refus d'écrire nomme le dossier et dit comment le lever ; le client garde le document pour un nouvel essai.
std::string messageEcriture(const char* prefixe, const fs::path& dossier, const std::string& erreur, bool refus) {
    if (!refus) return prefixe + erreur;
    return "Accès refusé au dossier « " + remplacerUtf8Invalide(texteUtf8(dossier)) + " » : KALOMA PTME ne peut pas y écrire. " +
           conseilAccesRefuse();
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

    const auto choisi = dossierCible(dossier, demande.dossierBase);
    if (!choisi.ok) return choisi;
    const fs::path cible = cheminUtf8(choisi.chemin);
    bool refus = false;
    if (auto erreur = creerDossier(cible, demande.dossierBase.empty(), refus); !erreur.empty()) {
        return {false, {}, messageEcriture("Création dossier impossible : ", cible, erreur, refus)};
    }
    const fs::path chemin = cible / cheminUtf8(fichier);
    if (auto erreur = ecrireFichierEntier(chemin, octets.octets); !erreur.empty()) {
        return {false, {}, messageEcriture("Écriture fichier impossible : ", cible, erreur, estAccesRefuse(erreur))};
    }
    // Un échec de l'ouverture après un enregistrement réussi reste silencieux.
    const std::string texte = texteUtf8(chemin);
    if (demande.ouvrirApres) (void)ouvrirAvecApplicationParDefaut(texte);
    return {true, remplacerUtf8Invalide(texte), {}};
}

CheminOuErreur dossierDocumentsJson(const std::string& dossierApp, const std::string& dossierBase) {
    const auto choisi = dossierCible(dossierApp, dossierBase);
    if (!choisi.ok) return choisi;
    const auto onedrive = racineOneDrive(cheminUtf8(choisi.chemin));
    const nlohmann::json reponse = {{"dossier", remplacerUtf8Invalide(choisi.chemin)},
                                    {"onedrive", onedrive.has_value()},
                                    {"racine_onedrive", onedrive ? remplacerUtf8Invalide(texteUtf8(*onedrive)) : std::string()}};
    return {true, reponse.dump(), {}};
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
                                                                       a["ouvrirApres"].get<bool>(),
                                                                       texteFacultatif(a, "dossierBase")});
                             return r.ok ? ResultatCommande::texte(r.chemin) : ResultatCommande::echec(r.erreur);
                         });
    registre.enregistrer("dossier_documents", {{"dossierApp", TypeArgument::Texte}}, [](const nlohmann::json& a) {
        const auto r = dossierDocumentsJson(a["dossierApp"].get<std::string>(), texteFacultatif(a, "dossierBase"));
        return r.ok ? ResultatCommande::texte(r.chemin) : ResultatCommande::echec(r.erreur);
    });
    registre.enregistrer("ouvrir_url_externe", {{"url", TypeArgument::Texte}}, [](const nlohmann::json& a) {
        const std::string erreur = ouvrir_url_externe(a["url"].get<std::string>());
        return erreur.empty() ? ResultatCommande::rien() : ResultatCommande::echec(erreur);
    });
}

}  // namespace kaloma
