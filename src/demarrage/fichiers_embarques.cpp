/*
 * Serves embedded client files by path. A request path is normalized and percent-decoded into a
 * table key, tried against a few fallback keys, and the matching entry is decompressed on first
 * use. Decompressed bytes are cached per compressed-data address and content types per key, both
 * under one mutex, so concurrent lookups share results. typeContenu picks a MIME type from the
 * extension, or sniffs the first bytes when none matches. The table itself is built once, on first
 * use, from entreesEmbarquees().
 */
#include "fichiers_embarques.h"

#include <array>

#include "decompression.h"
#include "utf8.h"

namespace kaloma {

namespace {

int valeurHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decoderPourcent(std::string_view s) {
    std::string octets;
    octets.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only a complete escape with two hex digits is decoded. For example, "a%2Fb" becomes
        // "a/b", while "%4" or "%zz" is copied unchanged.
        if (s[i] == '%' && i + 2 < s.size() && valeurHexa(s[i + 1]) >= 0 && valeurHexa(s[i + 2]) >= 0) {
            octets.push_back(static_cast<char>(valeurHexa(s[i + 1]) * 16 + valeurHexa(s[i + 2])));
            i += 2;
        } else {
            octets.push_back(s[i]);
        }
    }
    // Decoding can produce arbitrary bytes, so the result is made valid UTF-8 before it becomes a
    // key.
    return remplacerUtf8Invalide(octets);
}

bool finitPar(std::string_view s, std::string_view fin) {
    return s.size() >= fin.size() && s.substr(s.size() - fin.size()) == fin;
}

std::string minuscules(std::string_view s) {
    std::string r(s);
    for (auto& c : r) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return r;
}

}  // namespace

std::string normaliserCheminEmbarque(std::string_view chemin) {
    // Only one trailing slash is dropped, and before decoding, so an encoded one survives. For
    // example, "/docs/" gives "docs", "/a%2F" gives "a/", and "/" or "" gives "index.html".
    if (!chemin.empty() && chemin.back() == '/') chemin.remove_suffix(1);
    std::string decode = decoderPourcent(chemin);
    if (!decode.empty() && decode.front() == '/') decode.erase(0, 1);
    if (decode.empty()) return "index.html";
    return decode;
}

std::string typeContenu(std::string_view chemin, std::string_view octets) {
    struct Correspondance {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr std::array<Correspondance, 14> types{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".ico", "image/x-icon"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".ttf", "font/ttf"},
        {".woff2", "font/woff2"},
    }};
    // Extensions match case-insensitively, so "LOGO.PNG" gives image/png.
    const std::string nom = minuscules(chemin);
    for (const auto& t : types) {
        if (finitPar(nom, t.extension)) return std::string(t.type);
    }
    // Sans extension connue : le contenu décide.
    if (octets.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
    if (octets.starts_with(std::string_view("\0\0\1\0", 4))) return "image/x-icon";
    // Only the first 256 bytes, lowercased, are searched for markup. A leading "{" or "[" is taken
    // as JSON, but leading whitespace makes that test fail.
    const std::string debut = minuscules(octets.substr(0, 256));
    if (debut.find("<!doctype html") != std::string::npos || debut.find("<html") != std::string::npos) {
        return "text/html; charset=utf-8";
    }
    if (debut.find("<svg") != std::string::npos) return "image/svg+xml";
    if (debut.starts_with("{") || debut.starts_with("[")) return "application/json";
    return "application/octet-stream";
}

TableEmbarquee::TableEmbarquee(std::span<const FichierSource> entrees) {
    // When two sources share a path, emplace keeps the first one.
    for (const auto& e : entrees) entrees_.emplace(std::string(e.chemin), e);
}

std::optional<FichierTrouve> TableEmbarquee::ouvrir(const std::string& cle) const {
    const auto trouve = entrees_.find(cle);
    if (trouve == entrees_.end()) return std::nullopt;
    const FichierSource& source = trouve->second;

    std::shared_ptr<const std::string> octets;
    {
        std::lock_guard garde(verrou_);
        // The cache is keyed by the address of the compressed bytes, so keys pointing at the same
        // data are decompressed once.
        auto& cache = decompresses_[source.octets_compresses.data()];
        if (!cache) {
            auto contenu = std::make_shared<std::string>();
            // Une entrée corrompue ne doit pas être servie à moitié.
            if (!decompresserEmbarque(source.octets_compresses, source.taille, *contenu)) return std::nullopt;
            cache = std::move(contenu);
        }
        octets = cache;
        // Le type dépend de la clé et des octets, tous deux fixes : calculé une fois par clé.
        auto& type = types_[cle];
        // The type is computed once per key, on first open, and reused afterwards.
        if (type.empty()) type = typeContenu(cle, *octets);
        return FichierTrouve{cle, type, std::move(octets)};
    }
}

std::optional<FichierTrouve> TableEmbarquee::chercher(std::string_view chemin) const {
    // For example, "guide" tries "/guide", "/guide.html", "/guide/index.html", then "/index.html";
    // each candidate takes the lock separately.
    const std::string cle = "/" + normaliserCheminEmbarque(chemin);
    // Candidats essayés dans l'ordre, chacun construit seulement si le précédent manque (chaque requête passe ici).
    if (auto fichier = ouvrir(cle)) return fichier;
    for (const std::string_view suffixe : {std::string_view(".html"), std::string_view("/index.html")}) {
        if (auto fichier = ouvrir(cle + std::string(suffixe))) return fichier;
    }
    // Any unknown path falls back to the start page. nullopt results only when "/index.html"
    // itself is absent or fails to decompress.
    return ouvrir("/index.html");
}

const TableEmbarquee& tableEmbarquee() {
    // As a function-local static, the table is built on the first call, and the language makes
    // that initialization thread-safe.
    static const TableEmbarquee table(entreesEmbarquees());
    return table;
}

std::optional<FichierTrouve> chercherFichierEmbarque(std::string_view chemin) { return tableEmbarquee().chercher(chemin); }

}  // namespace kaloma
