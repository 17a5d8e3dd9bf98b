#!/usr/bin/env bash
# Le paquet Debian sur cette machine : contenu, lintian, installation par apt-get, programme lancé depuis /usr/bin,
# entrée de bureau valide, puis purge.
# Usage : tests/paquets/deb.sh <paquet.deb> <version attendue>
set -euo pipefail
deb="$(realpath "$1")"
version="$2"
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh"
travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT
administrateur=""
[ "$(id -u)" -ne 0 ] && administrateur="sudo"
apt_get() { DEBIAN_FRONTEND=noninteractive $administrateur apt-get -o DPkg::Lock::Timeout=600 -y -q "$@" >/dev/null; }

etape "Champs du paquet"
champ() { dpkg-deb -f "$deb" "$1"; }
attendre_egal "$(champ Package)" "kaloma-ptme" "nom du paquet"
attendre_egal "$(champ Version)" "$version" "version du paquet"
attendre_egal "$(champ Architecture)" "amd64" "architecture"
depends="$(champ Depends)"
# Les bibliothèques liées au binaire, trouvées par dpkg-shlibdeps, et xdg-open pour ouvrir fichiers et liens.
for dep in libwebkit2gtk-4.1-0 libgtk-3-0 libbrotli1 libc6 libstdc++6 xdg-utils; do
  [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] || echec "Depends sans $dep : $depends"
done
# Aucun script de maintenance : retirer ou purger le paquet ne peut rien effacer d'autre que ses propres fichiers.
controle="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')"
attendre_egal "$controle" "control md5sums " "fichiers de contrôle"

etape "Icônes : chaque PNG a la taille de son dossier"
dpkg-deb -x "$deb" "$travail/arbre"
for taille in 16 22 24 32 48 64 128 256 512; do
  png="$travail/arbre/usr/share/icons/hicolor/${taille}x${taille}/apps/com.kaloma.ptme.png"
  attendre_egal "$(identify -format '%wx%h' "$png")" "${taille}x${taille}" "icône $taille"
done
[ -s "$travail/arbre/usr/share/icons/hicolor/scalable/apps/com.kaloma.ptme.svg" ] || echec "icône SVG absente"

etape "lintian (aucune erreur)"
lintian --fail-on error "$deb" || echec "lintian signale des erreurs"

etape "Installation par apt-get"
apt_get install "$deb"
trap 'apt_get purge kaloma-ptme 2>/dev/null || true; rm -rf "$travail"' EXIT
attendre_egal "$(command -v kaloma-ptme)" "/usr/bin/kaloma-ptme" "programme trouvé dans le PATH"

etape "La console répond depuis /usr/bin"
mkdir -p "$travail/maison"
reponse="$(echo '{"commande":"ouvrir_url_externe","arguments":{}}' \
  | env -u USERPROFILE -u LOCALAPPDATA -u XDG_DATA_HOME HOME="$travail/maison" kaloma-ptme --headless)"
attendre_egal "$reponse" '{"ok":false,"erreur":"Argument manquant : url"}' "réponse de la console"

etape "Entrée de bureau et métadonnées"
desktop-file-validate /usr/share/applications/com.kaloma.ptme.desktop || echec "entrée de bureau invalide"
grep -qx 'Categories=Science;MedicalSoftware;' /usr/share/applications/com.kaloma.ptme.desktop || echec "catégories"
appstreamcli validate --no-net /usr/share/metainfo/com.kaloma.ptme.metainfo.xml >/dev/null \
  || { appstreamcli validate --no-net /usr/share/metainfo/com.kaloma.ptme.metainfo.xml; echec "métadonnées AppStream"; }
# Le manuel se lit sans avertissement de man.
avertissements="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l /usr/share/man/man1/kaloma-ptme.1.gz 2>&1 >/dev/null)"
attendre_egal "$avertissements" "" "avertissements du manuel"

etape "Purge"
apt_get purge kaloma-ptme
trap 'rm -rf "$travail"' EXIT
[ ! -e /usr/bin/kaloma-ptme ] || echec "/usr/bin/kaloma-ptme reste après la purge"
if dpkg-query -W -f='${Status}' kaloma-ptme 2>/dev/null | grep -q installed; then echec "paquet encore installé"; fi
echo "Paquet Debian vérifié."
