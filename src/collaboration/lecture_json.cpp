/*
 * Tolerant JSON helpers built on nlohmann::json. analyserJson parses through a SAX adapter that
 * forwards every event to the library's DOM builder while counting nesting depth. The member
 * readers return null, a default or an empty optional instead of throwing when a key is missing or
 * has another type. versTexteJson is the matching writer.
 */
#include "lecture_json.h"

namespace kaloma {

namespace {

using Json = nlohmann::json;

// Constructeur de l'arbre de la bibliothèque, avec un compteur de profondeur devant.
class ConstructeurBorne {
public:
    // false turns off exceptions in the DOM builder, so failures come back as a false return
    // recorded in erreur_.
    explicit ConstructeurBorne(Json& racine) : dom_(racine, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    // Depth is checked before the builder sees the container. Returning false stops sax_parse, so
    // a 257th nested level is never built.
    bool start_object(std::size_t n) { return entrer() && dom_.start_object(n); }
    bool end_object() {
        // Depth drops on each close. Closes only follow successful opens, because parsing stops at
        // the first false.
        --profondeur_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return entrer() && dom_.start_array(n); }
    bool end_array() {
        --profondeur_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& jeton, const Exception& ex) {
        // Keeps the library's message for analyserJson; a depth failure instead keeps the message
        // set by entrer.
        erreur_ = ex.what();
        return dom_.parse_error(position, jeton, ex);
    }

    std::string erreur_;

private:
    bool entrer() {
        if (++profondeur_ <= PROFONDEUR_MAX_JSON) return true;
        erreur_ = "imbrication de plus de " + std::to_string(PROFONDEUR_MAX_JSON) + " niveaux";
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t profondeur_ = 0;
};

}  // namespace

std::optional<nlohmann::json> analyserJson(std::string_view texte, std::string* erreur) {
    Json racine;
    ConstructeurBorne constructeur(racine);
    bool ok = false;
    try {
        // sax_parse yields false when any callback returns false, the depth check included;
        // anything thrown is turned into error text below.
        ok = Json::sax_parse(texte, &constructeur);
    } catch (const std::exception& e) {
        constructeur.erreur_ = e.what();
    }
    // A missing reason falls back to a generic message.
    if (!ok || racine.is_discarded()) {
        if (erreur) *erreur = constructeur.erreur_.empty() ? std::string("texte JSON invalide") : constructeur.erreur_;
        return std::nullopt;
    }
    return racine;
}

const std::string* membreTexte(const nlohmann::json& objet, std::string_view cle) {
    if (!objet.is_object()) return nullptr;
    const auto it = objet.find(cle);
    if (it == objet.end() || !it->is_string()) return nullptr;
    // The pointer points into objet and stays valid only while objet lives unchanged.
    return it->get_ptr<const std::string*>();
}

std::string texteOuDefaut(const nlohmann::json& objet, std::string_view cle, std::string_view defaut) {
    const std::string* texte = membreTexte(objet, cle);
    return texte ? *texte : std::string(defaut);
}

bool estVrai(const nlohmann::json& objet, std::string_view cle) {
    if (!objet.is_object()) return false;
    const auto it = objet.find(cle);
    // Only a JSON boolean true counts; the string "true" or the number 1 give false.
    return it != objet.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::uint64_t> entierNonSigne(const nlohmann::json& valeur) {
    // A negative integer or a float gives nothing: -1 and 2.5 both give nullopt, 7 gives 7.
    if (valeur.is_number_unsigned()) return valeur.get<std::uint64_t>();
    // Un entier construit en C++ à partir d'un int signé positif reste un entier non signé en JSON.
    if (valeur.is_number_integer() && valeur.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(valeur.get<std::int64_t>());
    return std::nullopt;
}

std::optional<std::uint64_t> membreEntierNonSigne(const nlohmann::json& objet, std::string_view cle) {
    if (!objet.is_object()) return std::nullopt;
    const auto it = objet.find(cle);
    if (it == objet.end()) return std::nullopt;
    return entierNonSigne(*it);
}

std::string versTexteJson(const nlohmann::json& valeur) {
    // An indent of -1 gives the compact form; ensure_ascii set to false keeps non-ASCII characters
    // as UTF-8.
    return valeur.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kaloma
