// Outil de construction : transforme chaque fichier construit du client en une entrée de la table embarquée.
// Usage : generer_table_embarquee [--format=brotli|zlib|brut] <dossier dist> <fichier .cpp produit> [fonction d'accès]
// Clé = "/" + chemin relatif ; valeur = octets compressés (Brotli par défaut ; zlib ou tels quels pour
// Windows, où Brotli manque) ; contenus identiques partagés.

#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One table row: the URL key and the index of its bytes among the distinct contents, so identical
// files share a single literal.
struct Entree {
    std::string cle;
    std::size_t indice_contenu;
};

// Reads the whole file in binary; an open failure or a bad stream after reading returns false.
bool lireFichier(const fs::path& chemin, std::string& contenu) {
    std::ifstream flux(chemin, std::ios::binary);
    if (!flux) return false;
    std::ostringstream tampon;
    tampon << flux.rdbuf();
    contenu = tampon.str();
    return !flux.bad();
}

// The output is sized by Brotli's upper bound, or by input size plus 1024 when that bound is 0,
// compressed at maximum quality, then shrunk to the size Brotli reports back through taille.
bool compresserBrotli(const std::string& brut, std::string& compresse) {
    std::size_t taille = BrotliEncoderMaxCompressedSize(brut.size());
    if (taille == 0) taille = brut.size() + 1024;
    compresse.assign(taille, '\0');
    const int ok = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, brut.size(),
                                         reinterpret_cast<const uint8_t*>(brut.data()), &taille,
                                         reinterpret_cast<uint8_t*>(compresse.data()));
    compresse.resize(taille);
    return ok == BROTLI_TRUE;
}

bool compresserZlib(const std::string& brut, std::string& compresse) {
    // compressBound gives the worst-case size; compress2 rewrites taille with the size actually
    // used, which the resize then keeps.
    uLongf taille = compressBound(static_cast<uLong>(brut.size()));
    compresse.assign(taille, '\0');
    const int ok = compress2(reinterpret_cast<Bytef*>(compresse.data()), &taille,
                             reinterpret_cast<const Bytef*>(brut.data()), static_cast<uLong>(brut.size()), Z_BEST_COMPRESSION);
    compresse.resize(taille);
    return ok == Z_OK;
}

// Any format other than "zlib" or "brut" goes to Brotli; main has already rejected every other
// value.
bool compresser(const std::string& format, const std::string& brut, std::string& compresse) {
    if (format == "zlib") return compresserZlib(brut, compresse);
    if (format == "brut") {
        compresse = brut;
        return true;
    }
    return compresserBrotli(brut, compresse);
}

// Bytes become adjacent string literals of 40 \x escapes per line, e.g. 100 bytes give lines of
// 40, 40 and 20; empty content still needs a literal, hence the lone "". The generated array also
// gets a trailing NUL, which is why the true length is written separately as compresse<i>.
void ecrireLitteral(std::ostream& sortie, const std::string& octets) {
    static const char* chiffres = "0123456789abcdef";
    for (std::size_t i = 0; i < octets.size(); i += 40) {
        sortie << "\n    \"";
        for (std::size_t k = i; k < std::min(octets.size(), i + 40); ++k) {
            const auto c = static_cast<unsigned char>(octets[k]);
            sortie << "\\x" << chiffres[c >> 4] << chiffres[c & 15];
        }
        sortie << '"';
    }
    if (octets.empty()) sortie << "\"\"";
}

// Only quote and backslash are escaped, which is enough for the key to sit inside a C++ string
// literal.
std::string echapperCle(const std::string& cle) {
    std::string r;
    for (const char c : cle) {
        if (c == '"' || c == '\\') r.push_back('\\');
        r.push_back(c);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::string format = "brotli";
    // The optional --format= flag must come first; shifting argv drops it so the positional
    // arguments keep the same indices, and substr(9) strips the 9-character prefix.
    if (argc > 1 && std::string_view(argv[1]).starts_with("--format=")) {
        format = std::string(argv[1]).substr(9);
        --argc;
        ++argv;
    }
    if ((argc != 3 && argc != 4) || (format != "brotli" && format != "zlib" && format != "brut")) {
        std::cerr << "Usage : generer_table_embarquee [--format=brotli|zlib|brut] <dossier dist> <fichier .cpp> [fonction]\n";
        return 2;
    }
    const fs::path dossier = argv[1];
    const fs::path cible = argv[2];
    // Passing a fourth argument (a custom access function) also skips the index.html check below.
    const std::string fonction = argc == 4 ? argv[3] : "entreesEmbarquees";
    std::error_code erreur;
    // La table du client n'a de sens qu'avec sa page.
    if (argc == 3 && !fs::is_regular_file(dossier / "index.html", erreur)) {
        std::cerr << "Client non construit : " << (dossier / "index.html") << " absent\n";
        return 1;
    }

    std::vector<fs::path> fichiers;
    // The error_code overloads let the walk stop at the first error instead of throwing; the error
    // is reported right after the loop.
    for (auto it = fs::recursive_directory_iterator(dossier, erreur); !erreur && it != fs::end(it); it.increment(erreur)) {
        if (it->is_regular_file()) fichiers.push_back(it->path());
    }
    if (erreur) {
        std::cerr << "Lecture de " << dossier << " impossible : " << erreur.message() << '\n';
        return 1;
    }
    // Sorting fixes the row order and the content numbering regardless of directory iteration
    // order, so repeated builds write the same file.
    std::sort(fichiers.begin(), fichiers.end());

    std::vector<std::string> bruts;  // contenus distincts
    std::map<std::string, std::size_t> indices;
    std::vector<Entree> entrees;
    for (const auto& fichier : fichiers) {
        std::string contenu;
        if (!lireFichier(fichier, contenu)) {
            std::cerr << "Lecture impossible : " << fichier << '\n';
            return 1;
        }
        // The map keyed by whole content detects duplicates: emplace inserts only new bytes, and
        // position->second is either the fresh index or the index of the first identical file.
        const auto [position, nouveau] = indices.emplace(contenu, bruts.size());
        if (nouveau) bruts.push_back(std::move(contenu));
        // The key is "/" plus the path relative to the dist folder with forward slashes, e.g.
        // dist/assets/app.js becomes "/assets/app.js".
        entrees.push_back({"/" + fichier.lexically_relative(dossier).generic_string(), position->second});
    }

    // Everything is written to a .tmp file that replaces the target only once writing has
    // succeeded.
    const fs::path temporaire = cible.string() + ".tmp";
    {
        std::ofstream sortie(temporaire, std::ios::binary | std::ios::trunc);
        sortie << "// Produit à la construction par generer_table_embarquee : ne pas modifier.\n"
               << "#include \"table_embarquee.h\"\n\nnamespace kaloma {\nnamespace {\n";
        std::size_t total = 0;
        for (std::size_t i = 0; i < bruts.size(); ++i) {
            std::string compresse;
            if (!compresser(format, bruts[i], compresse)) {
                std::cerr << "Compression " << format << " impossible\n";
                return 1;
            }
            total += compresse.size();
            sortie << "constexpr char contenu" << i << "[] =";
            ecrireLitteral(sortie, compresse);
            sortie << ";\nconstexpr std::size_t compresse" << i << " = " << compresse.size() << ";\n";
        }
        sortie << "\nconstexpr FichierSource entrees[] = {\n";
        // Each row points at its shared literal and length and records the uncompressed size taken
        // from the original bytes.
        for (const auto& e : entrees) {
            sortie << "    {\"" << echapperCle(e.cle) << "\", {contenu" << e.indice_contenu << ", compresse"
                   << e.indice_contenu << "}, " << bruts[e.indice_contenu].size() << "},\n";
        }
        sortie << "};\n\n}  // namespace\n\nstd::span<const FichierSource> " << fonction << "() { return entrees; }\n\n"
               << "}  // namespace kaloma\n";
        if (!sortie) {
            std::cerr << "Écriture impossible : " << temporaire << '\n';
            return 1;
        }
        std::cout << entrees.size() << " fichiers embarqués (" << bruts.size() << " contenus distincts, " << total
                  << " octets en " << format << ")\n";
    }
    // The rename is the last step, so the target is replaced only after the whole table has been
    // written without a stream error.
    fs::rename(temporaire, cible, erreur);
    if (erreur) {
        std::cerr << "Écriture impossible : " << cible << " : " << erreur.message() << '\n';
        return 1;
    }
    return 0;
}
