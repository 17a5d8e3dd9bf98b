/*
 * Carries calls from the page to the command registry and carries the answers back. installer
 * injects a script that posts {nom, args} over the message channel, and surMessage, on the GTK
 * side, turns each message into an Appel that holds its own references to the reply and to the
 * JavaScript context. deposer queues the work in travaux_ under verrou_ and wakes the worker
 * thread fil_. boucle runs the queued jobs one at a time in arrival order and calls
 * registre_.appeler. The job then schedules repondre with g_idle_add, so the reply is sent from
 * the main loop, which also frees the Appel. The destructor sets arret_ and joins the worker.
 */
#include "pont_commandes.h"

#include <memory>

namespace kaloma {

namespace {

// Script placé au début de chaque document : il ne dépend de rien dans la page.
constexpr const char* SCRIPT_PONT = R"JS((() => {
  const canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kaloma;
  if (!canal) return;
  const invoquer = (nom, args) => canal.postMessage({ nom: String(nom), args: args === undefined ? {} : args });
  Object.defineProperty(window, '__KALOMA_INVOKE__', { value: invoquer, writable: false, configurable: false });
})();)JS";

// Appel en vol : le texte de la réponse revient au fil GTK.
struct Appel {
    // Holds the extra reference taken in surMessage; repondre releases it.
    WebKitScriptMessageReply* reponse;
    JSCContext* contexte;
    std::string nom;
    nlohmann::json arguments;
    ResultatCommande resultat;
};

// Runs once as an idle callback and owns the Appel through the unique_ptr. Only a string result
// goes back as a value; any other JSON value, such as a number, an object or null, reaches the
// page as null.
gboolean repondre(gpointer donnees) {
    std::unique_ptr<Appel> appel(static_cast<Appel*>(donnees));
    const ResultatCommande& r = appel->resultat;
    if (!r.ok) {
        webkit_script_message_reply_return_error_message(appel->reponse, r.erreur.c_str());
    } else if (r.resultat.is_string()) {
        JSCValue* valeur = jsc_value_new_string(appel->contexte, r.resultat.get_ref<const std::string&>().c_str());
        webkit_script_message_reply_return_value(appel->reponse, valeur);
        g_object_unref(valeur);
    } else {
        JSCValue* valeur = jsc_value_new_null(appel->contexte);
        webkit_script_message_reply_return_value(appel->reponse, valeur);
        g_object_unref(valeur);
    }
    // Drops the references taken in surMessage, once the reply has been sent.
    webkit_script_message_reply_unref(appel->reponse);
    g_object_unref(appel->contexte);
    return G_SOURCE_REMOVE;
}

// jsc_value_to_string may return null, which becomes an empty string; an empty name is then passed
// to the registry as it stands.
std::string texteDe(JSCValue* valeur) {
    gchar* brut = jsc_value_to_string(valeur);
    std::string texte = brut != nullptr ? brut : "";
    g_free(brut);
    return texte;
}

}  // namespace

// fil_ is declared last, so the registry reference, the mutex, the queue and arret_ are
// initialised before the thread starts running boucle.
PontCommandes::PontCommandes(const RegistreCommandes& registre) : registre_(registre), fil_([this] { boucle(); }) {}

// arret_ is set under the lock so the worker's wait predicate cannot miss it; join waits for the
// running command, and queued jobs never run.
PontCommandes::~PontCommandes() {
    {
        std::lock_guard garde(verrou_);
        arret_ = true;
    }
    signal_.notify_all();
    fil_.join();
}

// The script goes only into the top frame, at document start. The signal detail "kaloma" must
// match the name registered as NOM_CANAL_MESSAGES.
void PontCommandes::installer(WebKitUserContentManager* gestionnaire) {
    WebKitUserScript* script =
        webkit_user_script_new(SCRIPT_PONT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(gestionnaire, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(gestionnaire, NOM_CANAL_MESSAGES, nullptr);
    g_signal_connect(gestionnaire, "script-message-with-reply-received::kaloma", G_CALLBACK(surMessage), this);
}

gboolean PontCommandes::surMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reponse,
                                   gpointer moi) {
    auto* pont = static_cast<PontCommandes*>(moi);
    // A message that is not an object is rejected at once and is never queued.
    if (!jsc_value_is_object(message)) {
        webkit_script_message_reply_return_error_message(reponse, "Appel invalide : objet attendu");
        return TRUE;
    }
    auto appel = std::make_unique<Appel>();
    JSCValue* nom = jsc_value_object_get_property(message, "nom");
    appel->nom = texteDe(nom);
    g_object_unref(nom);

    // Les arguments passent en JSON ; un objet illisible devient null et le registre le refuse s'il en faut.
    JSCValue* arguments = jsc_value_object_get_property(message, "args");
    if (jsc_value_is_null(arguments) || jsc_value_is_undefined(arguments)) {
        appel->arguments = nullptr;
    } else {
        gchar* json = jsc_value_to_json(arguments, 0);
        appel->arguments = json != nullptr ? nlohmann::json::parse(json, nullptr, false) : nlohmann::json();
        // parse is called with exceptions disabled, so bad JSON comes back as a discarded value
        // and is replaced by the string "illisible"; a null result from jsc_value_to_json gives a
        // JSON null instead.
        if (appel->arguments.is_discarded()) appel->arguments = "illisible";
        g_free(json);
    }
    g_object_unref(arguments);

    appel->reponse = webkit_script_message_reply_ref(reponse);
    appel->contexte = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    // std::function needs a copyable callable, so the Appel travels as a raw pointer; repondre
    // takes ownership of it back.
    Appel* brut = appel.release();
    pont->deposer([pont, brut] {
        brut->resultat = pont->registre_.appeler(brut->nom, brut->arguments);
        g_idle_add(repondre, brut);
    });
    return TRUE;
}

void PontCommandes::deposer(std::function<void()> travail) {
    {
        std::lock_guard garde(verrou_);
        travaux_.push_back(std::move(travail));
    }
    signal_.notify_one();
}

void PontCommandes::boucle() {
    while (true) {
        std::function<void()> travail;
        {
            std::unique_lock verrou(verrou_);
            // The predicate also guards against spurious wakeups.
            signal_.wait(verrou, [this] { return arret_ || !travaux_.empty(); });
            // A stop request wins over pending work.
            if (arret_) return;  // les appels restants n'ont plus de page à qui répondre
            travail = std::move(travaux_.front());
            travaux_.pop_front();
        }
        // The job runs outside the lock, so deposer can still queue messages during a long
        // command.
        travail();  // registre.appeler ne lève jamais
    }
}

}  // namespace kaloma
