#pragma once
// Pont des commandes entre la page et l'hôte.
//
// La page reçoit, dès le début de chaque document du cadre principal, la fonction globale
//     window.__KALOMA_INVOKE__(nom, arguments) → Promise
// qui résout avec le résultat texte de la commande (null pour une commande sans résultat) ou rejette
// avec une Error dont le message est le texte d'erreur français.
//
// Règle des fils : seul le fil GTK touche à la vue web. Les commandes tournent sur un fil de travail
// (une à la fois, dans l'ordre d'arrivée) ; la réponse revient au fil GTK par la boucle principale.

#include <webkit2/webkit2.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "registre_commandes.h"

namespace kaloma {

inline constexpr const char* NOM_FONCTION_PAGE = "__KALOMA_INVOKE__";
inline constexpr const char* NOM_CANAL_MESSAGES = "kaloma";

class PontCommandes {
public:
    explicit PontCommandes(const RegistreCommandes& registre);
    ~PontCommandes();  // arrête le fil de travail après la commande en cours
    PontCommandes(const PontCommandes&) = delete;
    PontCommandes& operator=(const PontCommandes&) = delete;

    // Place la fonction dans la page et écoute ses messages.
    void installer(WebKitUserContentManager* gestionnaire);

private:
    static gboolean surMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reponse,
                               gpointer moi);
    void deposer(std::function<void()> travail);
    void boucle();

    const RegistreCommandes& registre_;
    std::mutex verrou_;
    std::condition_variable signal_;
    std::deque<std::function<void()>> travaux_;
    bool arret_ = false;
    std::thread fil_;
};

}  // namespace kaloma
