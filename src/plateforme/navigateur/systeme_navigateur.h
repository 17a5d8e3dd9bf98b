#pragma once
// Ce que la fenêtre navigateur demande au système, une fonction par fait (Linux et Windows ont chacun leur fichier).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kaloma {

// Le processus du navigateur lancé par l'hôte. Sous Windows il tourne dans un objet « job » de l'hôte : lui, ses
// enfants et un navigateur rattaché finissent avec l'hôte, même tué.
class ProcessusNavigateur {
public:
    // Lance `executable` avec ces arguments (sans shell) ; `a_la_fin` est appelé sur un autre fil quand il se termine
    // (il peut finir aussitôt en confiant l'adresse à un navigateur déjà ouvert sur le profil).
    ProcessusNavigateur(const std::string& executable, const std::vector<std::string>& arguments,
                        std::function<void()> a_la_fin);
    ~ProcessusNavigateur();  // termine le navigateur s'il tourne encore
    ProcessusNavigateur(const ProcessusNavigateur&) = delete;
    ProcessusNavigateur& operator=(const ProcessusNavigateur&) = delete;

    bool lance() const;
    const std::string& erreur() const;  // texte français si le lancement a échoué
    // Demande la fin, puis force après quelques secondes ; rend la main quand le processus est fini
    // (sous Windows : tous ceux du job).
    void terminer();
    // Met une fenêtre de premier niveau du navigateur au premier plan. Sous Windows, sans fenêtre (le processus
    // lancé est parti après avoir confié l'adresse), relance le navigateur avec `nouveaux_arguments()` (une adresse
    // à ticket neuf) : la remise rouvre la fenêtre. Faux si rien n'a pu être fait.
    bool ramenerFenetre(const std::function<std::vector<std::string>()>& nouveaux_arguments);
    // Un navigateur déjà ouvert sur notre profil (`navigateurSurLeProfil`) : finit avec l'hôte, comme le sien.
    void rattacher(std::uint32_t pid);

    struct Etat;

private:
    std::shared_ptr<Etat> etat_;
};

// Une seule instance de l'application sur les mêmes données (même canal que la fenêtre du système).
class InstanceNavigateur {
public:
    enum class Etat { Acquise, AutreRamenee, AutreOuverte, Erreur };

    explicit InstanceNavigateur(const std::filesystem::path& dossier_donnees);
    ~InstanceNavigateur();
    InstanceNavigateur(const InstanceNavigateur&) = delete;
    InstanceNavigateur& operator=(const InstanceNavigateur&) = delete;

    Etat acquerir();
    const std::string& erreur() const;
    // Première instance : `ramener` est appelé (sur un fil du canal) quand une autre demande à s'ouvrir.
    void ecouter(std::function<void()> ramener);

    struct Interne;

private:
    std::unique_ptr<Interne> interne_;
};

// Arrêt demandé par le système (signal, fermeture de session Windows) : `arreter` est appelé sur un autre fil.
void surArretDemande(std::function<void()> arreter);
// L'hôte a fini de s'arrêter (partage arrêté, navigateur fermé) : une fermeture de session peut continuer.
void arretAcheve();

// Processus d'un navigateur déjà ouvert sur ce profil (resté d'un lancement précédent), sinon 0.
std::uint32_t navigateurSurLeProfil(const std::filesystem::path& profil);

// Le programme qui écoute sur ce port de 127.0.0.1 : « nom » (processus N), ou vide si inconnu.
std::string programmeSurLePort(std::uint16_t port);
#ifdef _WIN32
// Ses deux temps sous Windows : la ligne d'écoute de la table TCP (processus 0 si le système ne le dit pas),
// puis le nom de l'exécutable du processus.
std::optional<std::uint32_t> processusEcoutantSur(std::uint16_t port);
std::string nomDuProcessus(std::uint32_t pid);
#endif

// Sans --navigateur : le navigateur à utiliser d'office, s'il y en a un pour ce système.
struct NavigateurParDefaut {
    bool mode_navigateur = false;  // faux : la fenêtre native du système
    std::string chemin;            // exécutable trouvé
    std::string erreur;            // texte français : rien trouvé, quoi installer
};
NavigateurParDefaut navigateurParDefaut();

// Message d'erreur montré à l'utilisateur (boîte de message et sortie d'erreur sous Windows, sortie d'erreur ailleurs).
void montrerErreur(const std::string& message);

}  // namespace kaloma
