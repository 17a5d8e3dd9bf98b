/*
 * Auto-save commands confined to one folder sent by the page. Each entry point validates its
 * inputs first: the folder must be a non-empty absolute path with no control bytes, normalized
 * lexically, and any file name must match the strict auto-save pattern, so joining the two can
 * only name a file directly inside that folder. Paths cross between std::string and fs::path as
 * UTF-8 through cheminUtf8 and texteChemin. Results travel as TexteOuErreur, which
 * enregistrerCommandesSauvegardes turns into ResultatCommande for the command registry, reading
 * each argument as a JSON string.
 */
#include "commandes_sauvegardes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base64.h"
#include "commandes_fichiers.h"
#include "fichier_entier.h"
#include "nettoyer_nom.h"
#include "utf8.h"

namespace kaloma {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PREFIXE_NOM = "ptm-sauvegarde-auto-";
constexpr std::string_view SUFFIXE_NOM = ".kaloma.json";
constexpr const char* FICHIER_ESSAI = ".kaloma-essai-ecriture";
// Une sauvegarde automatique compacte pèse quelques Mo ; au-delà, ce n'est pas un fichier à relire.
constexpr std::uintmax_t TAILLE_LECTURE_MAX = 512ull * 1024 * 1024;

bool estChiffre(char c) { return c >= '0' && c <= '9'; }

// Chemins en UTF-8 des deux côtés, quel que soit le système (Windows compte en UTF-16).
fs::path cheminUtf8(const std::string& texte) {
    // The bytes are reinterpreted as char8_t so the path is built from UTF-8 on every system,
    // never through a local code page.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(texte.data()), texte.size()));
}

std::string texteChemin(const fs::path& chemin) {
    const std::u8string u8 = chemin.u8string();
    return remplacerUtf8Invalide(std::string(reinterpret_cast<const char*>(u8.data()), u8.size()));
}

bool contientControle(const std::string& texte) {
    // Only ASCII controls count: bytes 0x00–0x1F and 0x7F. Bytes from 0x80 up pass, so accented
    // UTF-8 folder names are accepted.
    return std::any_of(texte.begin(), texte.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

struct DossierOuErreur {
    fs::path chemin;
    std::string erreur;
};

// Le dossier doit être un chemin absolu sans caractère de contrôle : un chemin relatif dépendrait du dossier courant.
DossierOuErreur dossierValide(const std::string& dossier) {
    if (dossier.empty() || contientControle(dossier)) return {{}, "Dossier de sauvegarde invalide : chemin vide ou illisible"};
    // lexically_normal only rewrites the text ("/a/./b/../c" becomes "/a/c"); it neither follows
    // links nor looks at the disk. The absolute test runs on the normalized path.
    const fs::path chemin = cheminUtf8(dossier).lexically_normal();
    if (!chemin.is_absolute()) return {{}, "Dossier de sauvegarde invalide : chemin absolu attendu"};
    return {chemin, {}};
}

struct FichierOuErreur {
    fs::path chemin;
    std::string erreur;
};

FichierOuErreur fichierValide(const std::string& dossier, const std::string& nom) {
    // The name is checked before the folder, so a refused name is reported even when the folder is
    // also wrong. An accepted name has no separator or "..", so the join below stays one level
    // inside the folder.
    if (!estNomSauvegardeAuto(nom)) return {{}, "Nom de sauvegarde automatique refusé : " + remplacerUtf8Invalide(nom)};
    auto d = dossierValide(dossier);
    if (!d.erreur.empty()) return {{}, d.erreur};
    return {d.chemin / nom, {}};
}

std::string messageAbsent(const fs::path& dossier) {
    return "Dossier de sauvegarde introuvable : " + texteChemin(dossier);
}

}  // namespace

bool estNomSauvegardeAuto(const std::string& nom) {
    // AAAAMMJJ-HHMMSS : 8 chiffres, un tiret, 6 chiffres.
    constexpr std::size_t LONGUEUR = PREFIXE_NOM.size() + 15 + SUFFIXE_NOM.size();
    // The expected length is 20 prefix characters, 15 for the timestamp and 12 for the suffix, 47
    // in all; a wrong length fails before any character is read.
    if (nom.size() != LONGUEUR || !nom.starts_with(PREFIXE_NOM) || !nom.ends_with(SUFFIXE_NOM)) return false;
    const std::string_view horodatage = std::string_view(nom).substr(PREFIXE_NOM.size(), 15);
    for (std::size_t i = 0; i < horodatage.size(); ++i) {
        // Position 8 must be the dash and every other position a digit, so "12345678-123456"
        // passes. Only the shape is checked, not whether the digits form a real date or time.
        if (i == 8 ? horodatage[i] != '-' : !estChiffre(horodatage[i])) return false;
    }
    return true;
}

std::string dossierSauvegardesParDefaut(const std::string& dossierApp) {
    // Built from dossierBaseEnregistrement, the app folder name passed through nettoyerNomDossier
    // (DOSSIER_PAR_DEFAUT when nothing usable remains) and SOUS_DOSSIER_SAUVEGARDES; nothing on
    // disk is checked or created.
    const fs::path base = cheminUtf8(dossierBaseEnregistrement());
    return texteChemin(base / nettoyerNomDossier(dossierApp, DOSSIER_PAR_DEFAUT) / SOUS_DOSSIER_SAUVEGARDES);
}

TexteOuErreur verifierDossierSauvegardes(const std::string& dossier) {
    // The order matters: validation, then creation of missing folders, then a real write. The
    // first step that fails ends the check with its own message.
    const auto d = dossierValide(dossier);
    if (!d.erreur.empty()) return {false, {}, d.erreur};
    std::error_code erreur;
    // Dossiers manquants créés pour l'utilisateur seul ; un dossier choisi qui existe déjà garde ses droits.
    if (auto e = creerDossiersPrives(d.chemin); !e.empty()) return {false, {}, "Création dossier impossible : " + e};
    // Un vrai fichier écrit puis retiré : seule preuve qu'on peut écrire ici (clé USB protégée, disque plein…).
    const fs::path essai = d.chemin / FICHIER_ESSAI;
    if (auto e = ecrireFichierEntier(essai, "kaloma"); !e.empty()) return {false, {}, "Dossier non inscriptible : " + e};
    // A failed removal is not reported, because the write has already proved that the folder is
    // writable.
    fs::remove(essai, erreur);
    return {true, texteChemin(d.chemin), {}};
}

TexteOuErreur ecrireSauvegardeAuto(const std::string& dossier, const std::string& nom, const std::string& contenuBase64) {
    const auto f = fichierValide(dossier, nom);
    if (!f.erreur.empty()) return {false, {}, f.erreur};
    // The content is decoded before the disk is touched, so malformed Base64 leaves no file
    // behind.
    const OctetsOuErreur octets = decoderBase64(contenuBase64);
    if (!octets.ok) return {false, {}, octets.erreur};
    std::error_code erreur;
    // Unlike verifierDossierSauvegardes, this never creates the folder: a folder that has
    // vanished, such as an unplugged drive, yields the "introuvable" message instead of being
    // rebuilt.
    if (!fs::is_directory(f.chemin.parent_path(), erreur)) return {false, {}, messageAbsent(f.chemin.parent_path())};
    if (auto e = ecrireFichierEntier(f.chemin, octets.octets); !e.empty()) return {false, {}, "Écriture fichier impossible : " + e};
    return {true, texteChemin(f.chemin), {}};
}

TexteOuErreur lireSauvegardeAuto(const std::string& dossier, const std::string& nom) {
    const auto f = fichierValide(dossier, nom);
    if (!f.erreur.empty()) return {false, {}, f.erreur};
    std::error_code erreur;
    // The size is read first, so a missing file fails here, and a file over TAILLE_LECTURE_MAX
    // (512 MiB, 536870912 bytes) is refused before any byte is loaded into memory.
    const auto taille = fs::file_size(f.chemin, erreur);
    if (erreur) return {false, {}, "Lecture fichier impossible : " + erreur.message()};
    if (taille > TAILLE_LECTURE_MAX) return {false, {}, "Lecture fichier impossible : fichier trop volumineux"};
    std::ifstream flux(f.chemin, std::ios::binary);
    std::string octets((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
    // Only badbit counts as failure; reaching the end of the file is the normal end of the copy
    // above.
    if (flux.bad()) return {false, {}, "Lecture fichier impossible : erreur d'entrée-sortie"};
    return {true, encoderBase64(octets), {}};
}

TexteOuErreur listerSauvegardesAuto(const std::string& dossier) {
    const auto d = dossierValide(dossier);
    if (!d.erreur.empty()) return {false, {}, d.erreur};
    std::error_code erreur;
    if (!fs::is_directory(d.chemin, erreur)) return {false, {}, messageAbsent(d.chemin)};
    std::vector<std::string> noms;
    // Every filesystem call here takes erreur, so an unreadable folder or entry ends in a message
    // rather than an exception.
    fs::directory_iterator it(d.chemin, erreur);
    if (erreur) return {false, {}, "Lecture du dossier impossible : " + erreur.message()};
    for (; it != fs::directory_iterator(); it.increment(erreur)) {
        const std::u8string u8 = it->path().filename().u8string();
        std::string nom(reinterpret_cast<const char*>(u8.data()), u8.size());
        // An entry whose name matches but which is not a regular file, such as a folder, is
        // skipped.
        if (estNomSauvegardeAuto(nom) && it->is_regular_file(erreur)) noms.push_back(std::move(nom));
    }
    if (erreur) return {false, {}, "Lecture du dossier impossible : " + erreur.message()};
    // Fixed-width timestamps make byte order the same as chronological order, oldest first. An
    // empty folder gives "[]".
    std::sort(noms.begin(), noms.end());
    return {true, nlohmann::json(noms).dump(), {}};
}

TexteOuErreur supprimerSauvegardeAuto(const std::string& dossier, const std::string& nom) {
    const auto f = fichierValide(dossier, nom);
    if (!f.erreur.empty()) return {false, {}, f.erreur};
    std::error_code erreur;
    // Jamais un dossier ni un lien : seulement un fichier ordinaire portant le nom attendu.
    if (!fs::is_regular_file(fs::symlink_status(f.chemin, erreur))) return {true, {}, {}};
    fs::remove(f.chemin, erreur);
    if (erreur) return {false, {}, "Suppression impossible : " + erreur.message()};
    return {true, {}, {}};
}

void enregistrerCommandesSauvegardes(RegistreCommandes& registre) {
    // texte maps a TexteOuErreur to a text result or a failure; arg reads one field of the request
    // object as a string.
    const auto texte = [](const TexteOuErreur& r) { return r.ok ? ResultatCommande::texte(r.texte) : ResultatCommande::echec(r.erreur); };
    const auto arg = [](const nlohmann::json& a, const char* cle) { return a[cle].get<std::string>(); };
    registre.enregistrer("dossier_sauvegardes_defaut", {{"dossierApp", TypeArgument::Texte}},
                         [=](const nlohmann::json& a) { return ResultatCommande::texte(dossierSauvegardesParDefaut(arg(a, "dossierApp"))); });
    registre.enregistrer("verifier_dossier_sauvegardes", {{"dossier", TypeArgument::Texte}},
                         [=](const nlohmann::json& a) { return texte(verifierDossierSauvegardes(arg(a, "dossier"))); });
    registre.enregistrer(
        "ecrire_sauvegarde_auto",
        {{"dossier", TypeArgument::Texte}, {"nomFichier", TypeArgument::Texte}, {"contenuBase64", TypeArgument::Texte}},
        [=](const nlohmann::json& a) {
            return texte(ecrireSauvegardeAuto(arg(a, "dossier"), arg(a, "nomFichier"), arg(a, "contenuBase64")));
        });
    registre.enregistrer("lire_sauvegarde_auto", {{"dossier", TypeArgument::Texte}, {"nomFichier", TypeArgument::Texte}},
                         [=](const nlohmann::json& a) { return texte(lireSauvegardeAuto(arg(a, "dossier"), arg(a, "nomFichier"))); });
    registre.enregistrer("lister_sauvegardes_auto", {{"dossier", TypeArgument::Texte}},
                         [=](const nlohmann::json& a) { return texte(listerSauvegardesAuto(arg(a, "dossier"))); });
    registre.enregistrer("supprimer_sauvegarde_auto", {{"dossier", TypeArgument::Texte}, {"nomFichier", TypeArgument::Texte}},
                         [=](const nlohmann::json& a) {
                             const auto r = supprimerSauvegardeAuto(arg(a, "dossier"), arg(a, "nomFichier"));
                             // On success, deletion answers with no value, unlike the other
                             // commands, which return text.
                             return r.ok ? ResultatCommande::rien() : ResultatCommande::echec(r.erreur);
                         });
}

}  // namespace kaloma
