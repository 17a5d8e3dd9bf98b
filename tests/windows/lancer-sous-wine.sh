#!/usr/bin/env bash
# Lance un programme Windows des tests sous Wine, dans le préfixe de la construction.
# Usage : lancer-sous-wine.sh <préfixe> <programme.exe> [arguments...]
# Le préfixe est créé au premier appel, pour une utilisatrice « Élodie » : tous les tests voient un
# profil accentué (C:\users\Élodie), la frontière UTF-16 est exercée partout.
set -euo pipefail
prefixe="$1"
shift
# Wine nomme le profil d'après USER à chaque lancement : « Élodie » partout, pas seulement à la création.
export WINEPREFIX="$prefixe" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" USER="Élodie"
if [ ! -f "$prefixe/.kaloma-pret" ]; then
  mkdir -p "$(dirname "$prefixe")"
  (
    flock 9
    if [ ! -f "$prefixe/.kaloma-pret" ]; then
      wineboot -i >/dev/null 2>&1
      touch "$prefixe/.kaloma-pret"
    fi
  ) 9>"$prefixe.verrou"
fi
exec wine "$@"
