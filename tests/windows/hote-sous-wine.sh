#!/usr/bin/env bash
# L'exe Windows sous Wine, à la place du binaire Linux, pour les scénarios qui pilotent l'hôte par sa console.
# Wine remplace LOCALAPPDATA et USERPROFILE par les dossiers du préfixe : quand le scénario en donne,
# ils sont remis par cmd juste avant l'exe (en chemins Z:\…), comme sous Windows pour un profil déplacé.
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dossier="${KALOMA_BUILD_WINDOWS_DIR:-$racine/build-windows}"
en_windows() { printf 'Z:%s' "${1//\//\\}"; }
# Sans guillemets (Wine les transmettrait échappés à cmd) : chemins de test sans espace ; "&&" collé à la
# valeur, sinon l'espace en ferait partie.
commande=""
[ -n "${LOCALAPPDATA:-}" ] && commande+="set LOCALAPPDATA=$(en_windows "$LOCALAPPDATA")&& "
[ -n "${USERPROFILE:-}" ] && commande+="set USERPROFILE=$(en_windows "$USERPROFILE")&& "
commande+="$(en_windows "$dossier/kaloma-ptme.exe")"
for argument in "$@"; do commande+=" $argument"; done
exec "$racine/tests/windows/lancer-sous-wine.sh" "$dossier/wine-prefixe" cmd /c "$commande"
