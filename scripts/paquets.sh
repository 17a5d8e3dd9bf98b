#!/usr/bin/env bash
# Construit les paquets d'installation dans dist-paquets/ :
#   kaloma-ptme_<version>_amd64.deb           (Debian, dpkg-deb)
#   KALOMA-PTME-<version>-installation.exe    (Windows, NSIS, par utilisateur)
# La version est celle de client/package.json, la même que l'écran « À propos ».
# Usage : ./scripts/paquets.sh [deb|windows]...   (sans argument : les deux)
# KALOMA_EXE_WINDOWS=<chemin> emballe ce programme Windows au lieu de le construire.
# Signature Authenticode (osslsigncode) du programme, du désinstalleur et du setup quand un certificat est donné :
#   KALOMA_SIGNATURE_PFX=<certificat .pfx/.p12>  KALOMA_SIGNATURE_MDP=<mot de passe du .pfx>
#   KALOMA_SIGNATURE_HORODATAGE=<URL d'un service d'horodatage RFC 3161> (facultatif)
# Sans certificat, les fichiers sont construits sans signature et le script le dit.
# dist-paquets/SHA256SUMS donne l'empreinte de chaque fichier de la version.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"
source paquets/icones.sh

cibles=("$@")
[ "${#cibles[@]}" -eq 0 ] && cibles=(deb windows)

version="$(node -p "require('./client/package.json').version")"
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "Version « $version » de client/package.json : attendu a.b.c (chiffres seulement)." >&2
  exit 1
fi
# Date du dernier commit : deux constructions du même code donnent les mêmes fichiers.
epoque="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}"
export SOURCE_DATE_EPOCH="$epoque"
date_jour="$(date -u -d "@$epoque" +%Y-%m-%d)"
sortie="$racine/dist-paquets"
mkdir -p "$sortie"
travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT

remplir() {  # modèle : l'écrit avec @VERSION@, @DATE@ et @ANNEE@ remplacés
  sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date_jour/g" -e "s/@ANNEE@/${date_jour%%-*}/g" "$1"
}

# Composants npm embarqués dans le client construit (dépendances de production du verrou), avec leur licence.
composants_embarques() {
  node -e 'const verrou = require("./client/package-lock.json");
    for (const [chemin, p] of Object.entries(verrou.packages))
      if (chemin && !p.dev) console.log(`  ${chemin.split("node_modules/").pop()} ${p.version} : ${p.license || "voir le paquet"}`);' \
    | sort -u
}

construire_deb() {
  ./scripts/construire.sh
  local arbre="$travail/deb" binaire taille
  binaire="$arbre/usr/bin/kaloma-ptme"
  install -D -m 0755 build/kaloma-ptme "$binaire"
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$binaire"

  install -d "$arbre/usr/share/applications" "$arbre/usr/share/metainfo" "$arbre/usr/share/man/man1" \
    "$arbre/usr/share/doc/kaloma-ptme" "$arbre/usr/share/icons/hicolor/scalable/apps"
  install -m 0644 paquets/linux/com.kaloma.ptme.desktop "$arbre/usr/share/applications/"
  remplir paquets/linux/com.kaloma.ptme.metainfo.xml > "$arbre/usr/share/metainfo/com.kaloma.ptme.metainfo.xml"
  remplir paquets/linux/kaloma-ptme.1 > "$travail/kaloma-ptme.1"
  gzip -9n -c "$travail/kaloma-ptme.1" > "$arbre/usr/share/man/man1/kaloma-ptme.1.gz"
  install -m 0644 client/public/favicon.svg "$arbre/usr/share/icons/hicolor/scalable/apps/com.kaloma.ptme.svg"
  for taille in 16 22 24 32 48 64 128 256 512; do
    install -d "$arbre/usr/share/icons/hicolor/${taille}x${taille}/apps"
    icone_png "$taille" "$arbre/usr/share/icons/hicolor/${taille}x${taille}/apps/com.kaloma.ptme.png"
  done

  { remplir paquets/linux/copyright; composants_embarques; } > "$arbre/usr/share/doc/kaloma-ptme/copyright"
  {
    echo "kaloma-ptme ($version) stable; urgency=medium"
    echo
    echo "  * Version $version de KALOMA PTME."
    echo
    echo " -- $(mainteneur)  $(date -u -R -d "@$epoque")"
  } | gzip -9n > "$arbre/usr/share/doc/kaloma-ptme/changelog.gz"

  # Dépendances tirées des bibliothèques réellement liées au binaire, plus xdg-open pour ouvrir fichiers et liens.
  mkdir -p "$travail/shlibs/debian"
  printf 'Source: kaloma-ptme\n\nPackage: kaloma-ptme\nArchitecture: amd64\n' > "$travail/shlibs/debian/control"
  local depends
  depends="$(cd "$travail/shlibs" && dpkg-shlibdeps -O "$binaire" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
  [ -n "$depends" ] || { echo "dpkg-shlibdeps n'a trouvé aucune dépendance pour $binaire" >&2; exit 1; }

  find "$arbre" -type d -exec chmod 0755 {} +
  find "$arbre/usr/share" -type f -exec chmod 0644 {} +
  taille="$(du -sk --apparent-size "$arbre/usr" | cut -f1)"
  install -d -m 0755 "$arbre/DEBIAN"
  cat > "$arbre/DEBIAN/control" <<EOF
Package: kaloma-ptme
Version: $version
Architecture: amd64
Maintainer: $(mainteneur)
Installed-Size: $taille
Depends: $depends, xdg-utils
Section: science
Priority: optional
Description: suivi hors ligne de la PTME (transmission mère-enfant du VIH)
 KALOMA PTME est une application de bureau entièrement hors ligne pour le
 personnel des centres de santé : dossiers des mères, protocole ARV prénatal,
 accouchement sécurisé et prophylaxie néonatale, dépistage PCR du nourrisson
 et visites d'observance. Les fiches restent sur le poste, dans la base de la
 fenêtre de l'application ; retirer ou purger le paquet ne les touche pas.
EOF
  (cd "$arbre" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$arbre/DEBIAN/md5sums"
  chmod 0644 "$arbre/DEBIAN/control" "$arbre/DEBIAN/md5sums"

  local deb="$sortie/kaloma-ptme_${version}_amd64.deb"
  dpkg-deb --root-owner-group -Zxz --build "$arbre" "$deb" >/dev/null
  echo "Paquet Debian : $deb"
}

mainteneur() {
  echo "${KALOMA_MAINTENEUR:-Équipe KALOMA PTME <paquets@kaloma.invalid>}"
}

construire_windows() {
  local exe="${KALOMA_EXE_WINDOWS:-}"
  if [ -z "$exe" ]; then
    if [ ! -x scripts/construire-windows.sh ]; then
      echo "scripts/construire-windows.sh est absent : le programme Windows ne peut pas être construit." >&2
      exit 1
    fi
    ./scripts/construire-windows.sh
    exe="${KALOMA_BUILD_WINDOWS_DIR:-build-windows}/kaloma-ptme.exe"
  fi
  [ -f "$exe" ] || { echo "Programme Windows introuvable : $exe" >&2; exit 1; }

  icone_ico "$travail/kaloma-ptme.ico"
  local setup="$sortie/KALOMA-PTME-${version}-installation.exe" signature=()
  # Copie de travail : l'exe construit reste tel quel, seule la copie emballée est signée.
  install -m 0755 "$exe" "$travail/kaloma-ptme.exe"
  exe="$travail/kaloma-ptme.exe"
  if preparer_signature; then
    "$travail/signer" "$exe"
    # Le désinstalleur et le setup sont signés par makensis au moment où il les écrit.
    signature=("-DSIGNER=$travail/signer")
  fi
  makensis -V2 -INPUTCHARSET UTF8 \
    "-DVERSION=$version" "-DVERSION_WINDOWS=$version.0" \
    "-DPROGRAMME=$exe" "-DICONE=$travail/kaloma-ptme.ico" \
    "-DTAILLE_KO=$(( ($(stat -c %s "$exe") + 1023) / 1024 ))" \
    "${signature[@]}" "-DSORTIE=$setup" paquets/windows/installation.nsi
  echo "Installation Windows : $setup"
}

# Prépare $travail/signer <fichier> (signature sur place) ; faux, avec un avertissement, sans certificat.
preparer_signature() {
  if [ -z "${KALOMA_SIGNATURE_PFX:-}" ]; then
    echo "AVERTISSEMENT : aucun certificat (KALOMA_SIGNATURE_PFX) : programme et installation Windows NON SIGNÉS." >&2
    echo "  Windows SmartScreen les signalera ; l'empreinte de SHA256SUMS reste le moyen de les vérifier." >&2
    return 1
  fi
  [ -f "$KALOMA_SIGNATURE_PFX" ] || { echo "Certificat de signature introuvable : $KALOMA_SIGNATURE_PFX" >&2; exit 1; }
  command -v osslsigncode >/dev/null || { echo "osslsigncode manque (./scripts/dependances.sh)" >&2; exit 1; }
  # Le mot de passe passe par un fichier lisible du seul propriétaire, jamais par la ligne de commande.
  (umask 077 && printf '%s' "${KALOMA_SIGNATURE_MDP:-}" > "$travail/mdp")
  local horodatage=()
  [ -n "${KALOMA_SIGNATURE_HORODATAGE:-}" ] && horodatage=(-ts "$KALOMA_SIGNATURE_HORODATAGE")
  {
    echo '#!/usr/bin/env bash'
    echo 'set -euo pipefail'
    printf 'osslsigncode sign -pkcs12 %q -readpass %q -h sha256 -n %q' "$(realpath "$KALOMA_SIGNATURE_PFX")" "$travail/mdp" "KALOMA PTME"
    [ "${#horodatage[@]}" -eq 0 ] || printf ' %q' "${horodatage[@]}"
    echo ' -in "$1" -out "$1.signe" >/dev/null'
    echo 'mv -f "$1.signe" "$1"'
  } > "$travail/signer"
  chmod 0700 "$travail/signer"
  echo "Signature Authenticode : $(basename "$KALOMA_SIGNATURE_PFX")${horodatage[*]:+, horodatage ${KALOMA_SIGNATURE_HORODATAGE}}"
}

# Empreintes de tous les fichiers de la version présents dans dist-paquets (vérifiables sous Windows par certutil).
ecrire_empreintes() {
  local fichiers=()
  for f in "kaloma-ptme_${version}_amd64.deb" "KALOMA-PTME-${version}-installation.exe"; do
    [ -f "$sortie/$f" ] && fichiers+=("$f")
  done
  [ "${#fichiers[@]}" -gt 0 ] || return 0
  (cd "$sortie" && sha256sum "${fichiers[@]}") > "$sortie/SHA256SUMS"
  echo "Empreintes : $sortie/SHA256SUMS"
}

for cible in "${cibles[@]}"; do
  case "$cible" in
    deb) construire_deb ;;
    windows) construire_windows ;;
    *) echo "Cible inconnue : $cible (deb ou windows)" >&2; exit 2 ;;
  esac
done
ecrire_empreintes
