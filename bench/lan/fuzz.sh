#!/usr/bin/env bash
# Fuzzing (libFuzzer, clang) de l'analyse des têtes de requête et de decoderUrl, pour une durée bornée.
# Usage : bench/lan/fuzz.sh [secondes]   (60 par défaut). Hors de ./test.sh ; construction à part (build-fuzz/).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
duree="${1:-60}"
dossier="$racine/build-fuzz"
mkdir -p "$dossier/corpus" "$dossier/trouvailles"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang absent : installation du paquet Debian clang"
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=120 install -y -q clang
fi

src="$racine/src"
nice clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src/serveur_lan" -I"$src/demarrage" -I"$src/collaboration" \
  "$racine/bench/lan/fuzz/entete_fuzz.cpp" \
  "$src/serveur_lan/requete.cpp" "$src/serveur_lan/url.cpp" "$src/serveur_lan/texte.cpp" "$src/demarrage/utf8.cpp" \
  "$src/collaboration/lecture_json.cpp" \
  -o "$dossier/entete_fuzz"

# Graines : quelques requêtes réalistes.
printf 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' > "$dossier/corpus/get"
printf 'POST /api/wifi/mutate?x=%%20y HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer abc\r\nContent-Length: +12\r\n\r\n{"a":1}' > "$dossier/corpus/post"
# Une tête qui dépasse 65 535 octets, pour explorer aussi le refus des têtes trop grandes.
{ printf 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX: '; head -c 66000 /dev/zero | tr '\0' 'a'; printf '\r\n\r\n'; } > "$dossier/corpus/grande"
# Corps JSON imbriqué bien au-delà de la borne (tableaux, objets, mélange), dans une vraie requête.
profond() { local n="$1" o="$2" f="$3"; printf "%${n}s" | sed "s/ /$o/g"; printf "%${n}s" | sed "s/ /$f/g"; }
{ printf 'POST /api/wifi/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 60000\r\n\r\n'; profond 30000 '[' ']'; } > "$dossier/corpus/profond-tableaux"
{ printf 'POST /api/wifi/rejoindre HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n{"code":'; profond 9000 '{"a":' '}'; printf '}'; } > "$dossier/corpus/profond-objets"
{ printf 'POST /api/wifi/mutate HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'; profond 256 '[' ']'; } > "$dossier/corpus/profond-borne"
{ printf 'POST /api/wifi/mutate HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'; profond 257 '[' ']'; } > "$dossier/corpus/profond-borne-plus-un"
printf 'GET /icones/mode%%2Dclair.svg?identifiant=%%C3%%A9+a HTTP/1.1\r\nHost: 127.0.0.1\r\nauthorization:  bearer  t \r\n\r\n' > "$dossier/corpus/decode"

cd "$dossier"
nice ./entete_fuzz -max_total_time="$duree" -max_len=70000 -print_final_stats=1 \
  -artifact_prefix="$dossier/trouvailles/" corpus 2>&1 | tee "$dossier/journal.txt" | grep -E "^#[0-9]+ +(INITED|DONE|pulse)|stat::|ERROR|SUMMARY" || true
echo "Trouvailles : $(ls "$dossier/trouvailles" | wc -l) fichier(s) dans $dossier/trouvailles"
