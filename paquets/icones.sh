#!/usr/bin/env bash
# Icônes des paquets, rendues à la construction depuis l'icône de l'application (client/public/icon-512.png ;
# le rendu SVG d'ImageMagick trahit le dessin, la réduction du PNG non).
# Usage : paquets/icones.sh png <taille> <sortie.png> | paquets/icones.sh ico <sortie.ico>
set -euo pipefail
source_icone="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/client/public/icon-512.png"

icone_png() {  # taille sortie
  convert "$source_icone" -filter Lanczos -resize "$1x$1" -strip -define png:exclude-chunks=date,time "png32:$2"
}

icone_ico() {  # sortie : toutes les tailles dont Windows se sert, du menu au bureau en grand
  local dossier taille pngs=()
  dossier="$(mktemp -d)"
  for taille in 16 24 32 48 64 128 256; do
    icone_png "$taille" "$dossier/$taille.png"
    pngs+=("$dossier/$taille.png")
  done
  convert "${pngs[@]}" "$1"
  rm -rf "$dossier"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    png) icone_png "$2" "$3" ;;
    ico) icone_ico "$2" ;;
    *) echo "Usage : $0 png <taille> <sortie.png> | $0 ico <sortie.ico>" >&2; exit 2 ;;
  esac
fi
