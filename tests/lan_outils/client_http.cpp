#include "client_http.h"

// Partie commune aux deux systèmes : analyse des réponses et requêtes complètes.

namespace kaloma::tests {

nlohmann::json ReponseHttp::json() const { return nlohmann::json::parse(corps, nullptr, false); }

ReponseHttp analyserReponse(const std::string& brute) {
    ReponseHttp r;
    const auto fin = brute.find("\r\n\r\n");
    if (brute.size() < 12 || fin == std::string::npos) return r;
    r.statut = std::stoi(brute.substr(9, 3));
    r.tete = brute.substr(0, fin + 4);
    r.corps = brute.substr(fin + 4);
    return r;
}

ReponseHttp requeter(std::uint16_t port, const std::string& methode, const std::string& cible, const std::string& corps,
                     const std::string& jeton) {
    std::string requete = methode + " " + cible + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!jeton.empty()) requete += "Authorization: Bearer " + jeton + "\r\n";
    requete += "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps;
    return analyserReponse(echanger(port, requete).value_or(""));
}

}  // namespace kaloma::tests
