/*
 * Shared half of the loopback test client, built on the per-platform raw socket functions.
 * echanger connects, writes every byte, can half-close, then reads until the server closes or a
 * deadline passes. analyserReponse splits the raw reply into status, header block and body.
 * requeter builds a full request with Content-Length and an optional Bearer token, then passes it
 * through echanger and analyserReponse. portLibre draws random start ports and checks each with
 * portDisponible.
 */
#include "client_http.h"

#include <random>

// Partie commune aux deux systèmes : échanges, analyse des réponses, requêtes complètes, ports libres.
// Les appels des sockets sont dans client_http_posix.cpp et client_http_windows.cpp.

namespace kaloma::tests {

std::optional<std::string> echanger(std::uint16_t port, const std::string& octets, bool fermer_ecriture,
                                    std::chrono::milliseconds delai) {
    // A refused connection gives nullopt, which differs from an empty string (connected but closed
    // without a reply).
    const int fd = connecterBrut(port);
    if (fd < 0) return std::nullopt;
    std::size_t envoye = 0;
    while (envoye < octets.size()) {
        // send may take only part of the bytes, so each pass resends the remaining suffix.
        const long n = envoyerBrut(fd, std::string_view(octets).substr(envoye));
        if (n <= 0) break;  // le serveur a pu fermer (en-tête trop grand)
        envoye += static_cast<std::size_t>(n);
    }
    if (fermer_ecriture) fermerEcritureBrut(fd);
    std::string recu;
    // One deadline covers the whole read; each wait gets only the time left, so a slow trickle of
    // data cannot stretch the exchange past delai.
    const auto fin = std::chrono::steady_clock::now() + delai;
    char tampon[65536];
    for (;;) {
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (reste.count() <= 0 || !attendreLisibleBrut(fd, reste)) break;
        const long n = recevoirBrut(fd, tampon, sizeof tampon);
        // 0 means the peer closed and a negative value means an error; both end the read and keep
        // what was already received.
        if (n <= 0) break;
        recu.append(tampon, static_cast<std::size_t>(n));
    }
    fermerBrut(fd);
    return recu;
}

std::uint16_t portLibre(unsigned nombre) {
    std::mt19937 alea(std::random_device{}());
    std::uniform_int_distribution<int> tirage(20000, 60000);
    for (int essai = 0; essai < 1000; ++essai) {
        const auto debut = static_cast<std::uint16_t>(tirage(alea));
        bool libre = true;
        // The range is free only if every port from debut to debut+nombre-1 binds; for example
        // nombre 10 and debut 31000 checks 31000 to 31009. The loop stops at the first busy port.
        for (unsigned i = 0; i < nombre && libre; ++i) libre = portDisponible(static_cast<std::uint16_t>(debut + i));
        if (libre) return debut;
    }
    // 0 means 1000 draws all failed.
    return 0;
}

// With allow_exceptions false, an invalid body gives a discarded json value instead of throwing.
nlohmann::json ReponseHttp::json() const { return nlohmann::json::parse(corps, nullptr, false); }

ReponseHttp analyserReponse(const std::string& brute) {
    ReponseHttp r;
    const auto fin = brute.find("\r\n\r\n");
    // Without a blank line closing the header, the result keeps statut 0 and empty strings.
    if (brute.size() < 12 || fin == std::string::npos) return r;
    // In "HTTP/1.1 200 OK" the three status digits start at offset 9.
    r.statut = std::stoi(brute.substr(9, 3));
    // tete keeps the closing CRLFCRLF.
    r.tete = brute.substr(0, fin + 4);
    r.corps = brute.substr(fin + 4);
    return r;
}

ReponseHttp requeter(std::uint16_t port, const std::string& methode, const std::string& cible, const std::string& corps,
                     const std::string& jeton) {
    std::string requete = methode + " " + cible + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!jeton.empty()) requete += "Authorization: Bearer " + jeton + "\r\n";
    requete += "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps;
    // A refused connection becomes an empty string, so the result has statut 0.
    return analyserReponse(echanger(port, requete).value_or(""));
}

}  // namespace kaloma::tests
