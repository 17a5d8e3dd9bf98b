#!/usr/bin/env bash
# L'installation Windows sous Wine, dans un préfixe neuf au profil accentué : installation silencieuse, programme
# installé qui répond à sa console, raccourcis et entrée de désinstallation, signatures quand un certificat de test
# est donné, attente d'un programme qui se ferme, refus de remplacer un programme resté ouvert, puis désinstallation
# silencieuse qui laisse les données de l'utilisatrice intactes.
# Usage : tests/paquets/windows.sh <installation.exe> <version attendue> [<certificat PEM qui a signé>]
set -euo pipefail
setup="$(realpath "$1")"
version="$2"
certificat="${3:-}"
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh"
travail="$(mktemp -d)"
# Wine relie Bureau et Documents au HOME de Linux : un HOME temporaire garde le vrai intact.
export HOME="$travail/maison" WINEPREFIX="$travail/prefixe" WINEDEBUG=-all USER="Élodie" LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
nettoyer() {
  [ -n "${ecrivain:-}" ] && exec {ecrivain}>&- 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$travail"
}
trap nettoyer EXIT

cle='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KALOMA PTME'
lire_registre() { registre="$(wine reg query "$cle" 2>/dev/null | tr -d '\r' || true)"; }
valeur_registre() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$registre"; }
version_pe() { strings -el "$1" | grep -A1 -x ProductVersion | tail -1; }
a_une_icone() { x86_64-w64-mingw32-objdump -p "$1" | grep -qE '^[0-9a-f]+   Entry: ID: 0x00000e,'; }

etape "Informations de version et icône du setup"
attendre_egal "$(version_pe "$setup")" "$version" "version du setup"
a_une_icone "$setup" || echec "le setup n'a pas d'icône"

etape "Préfixe Wine neuf (profil « Élodie »)"
wineboot -i >/dev/null 2>&1
# Un serveur Wine qui survit quelques secondes entre deux programmes : chaque lancement n'en refait pas un.
wineserver -w
wineserver -p10
# Wine nomme le profil d'après USER à la création du préfixe.
profil="$WINEPREFIX/drive_c/users/$USER"
[ -d "$profil/AppData/Local" ] || echec "profil Wine absent : $profil"
locale="$profil/AppData/Local"
roaming="$profil/AppData/Roaming"
installe="$locale/Programs/KALOMA PTME"
exe="$installe/kaloma-ptme.exe"

etape "Installation silencieuse"
wine "$setup" /S || echec "le setup /S a échoué ($?)"
[ -f "$exe" ] || echec "programme absent de $installe"
[ -f "$installe/desinstaller.exe" ] || echec "desinstaller.exe absent"
menu="$roaming/Microsoft/Windows/Start Menu/Programs/KALOMA PTME.lnk"
bureau="$profil/Desktop/KALOMA PTME.lnk"
[ -f "$menu" ] || echec "raccourci du menu Démarrer absent"
[ -f "$bureau" ] || echec "raccourci du bureau absent"
attendre_egal "$(version_pe "$exe")" "$version" "version du programme installé"
a_une_icone "$exe" || echec "le programme installé n'a pas d'icône"
lire_registre
attendre_egal "$(valeur_registre DisplayName)" "KALOMA PTME" "DisplayName"
attendre_egal "$(valeur_registre DisplayVersion)" "$version" "DisplayVersion"
attendre_egal "$(valeur_registre Publisher)" "KALOMA" "Publisher"
desinstaller_win="$(valeur_registre UninstallString)"
[[ "$desinstaller_win" == *'\KALOMA PTME\desinstaller.exe"' ]] || echec "UninstallString : $desinstaller_win"
[[ "$(valeur_registre DisplayIcon)" == *'\KALOMA PTME\kaloma-ptme.exe,0' ]] || echec "DisplayIcon"

if [ -n "$certificat" ]; then
  etape "Programme, désinstalleur et setup signés (osslsigncode verify)"
  for f in "$setup" "$exe" "$installe/desinstaller.exe"; do
    osslsigncode verify -CAfile "$certificat" -in "$f" >"$travail/verification" 2>&1 \
      || { cat "$travail/verification" >&2; echec "signature invalide : $f"; }
    grep -q '^Signature verification: ok' "$travail/verification" || echec "vérification muette : $f"
  done
fi

etape "Le programme installé répond à sa console"
reponse="$(echo '{"commande":"ouvrir_url_externe","arguments":{}}' | wine "$exe" --headless | tr -d '\r')"
attendre_egal "$reponse" '{"ok":false,"erreur":"Argument manquant : url"}' "réponse de la console"

# Programme lancé par la console, gardé ouvert tant que son entrée l'est ; attend sa première réponse.
lancer_programme() {
  rm -f "$travail/entree" "$travail/sortie"
  mkfifo "$travail/entree"
  wine "$exe" --headless < "$travail/entree" > "$travail/sortie" &
  programme=$!
  exec {ecrivain}>"$travail/entree"
  echo '{"commande":"ouvrir_url_externe","arguments":{}}' >&"$ecrivain"
  for _ in $(seq 600); do [ -s "$travail/sortie" ] && break; sleep 0.1; done
  [ -s "$travail/sortie" ] || echec "le programme lancé ne répond pas"
}
fermer_programme() {
  exec {ecrivain}>&-
  ecrivain=""
  wait "$programme"
}
# Greffons du setup déployés dans le dossier temporaire de Wine (C:\users\<nom>\Temp ou AppData\Local\Temp).
greffons_du_setup() { find "$profil" -maxdepth 4 -path '*/ns*.tmp/System.dll' 2>/dev/null; }

etape "Programme qui se ferme pendant l'installation : le setup l'attend puis installe, sans message"
lancer_programme
[ -z "$(greffons_du_setup)" ] || echec "dossier de setup resté dans Temp"
# Le setup ne doit pas hériter de l'entrée du programme : elle ne se fermerait jamais.
wine "$setup" /S {ecrivain}>&- &
installation=$!
# Signal positif : le setup a déployé ses greffons (il est dans sa vérification de démarrage)…
for _ in $(seq 600); do [ -n "$(greffons_du_setup)" ] && break; sleep 0.1; done
[ -n "$(greffons_du_setup)" ] || echec "le setup ne démarre pas"
# … puis le programme reste ouvert encore quelques secondes (dans les 10 s) avant de se fermer.
sleep 3
kill -0 "$programme" || echec "le programme s'est arrêté trop tôt"
fermer_programme
code=0; wait "$installation" || code=$?
attendre_egal "$code" "0" "code de sortie du setup après la fermeture du programme"
[ -f "$exe" ] && [ -f "$menu" ] || echec "installation incomplète après l'attente"

etape "Programme resté ouvert : après 30 s d'attente, installation refusée, rien n'est touché"
lancer_programme
debut=$SECONDS
code=0; wine "$setup" /S || code=$?
attendre_egal "$code" "2" "code de sortie du setup pendant que le programme tourne"
(( SECONDS - debut >= 29 )) || echec "refus après $(( SECONDS - debut )) s, attendu après 30 s d'attente"
lire_registre
[ -f "$exe" ] && [ -f "$menu" ] && [ -n "$(valeur_registre DisplayName)" ] || echec "installation touchée malgré le refus"
fermer_programme

etape "Désinstallation silencieuse : le programme part, les données restent"
donnees="$locale/KALOMA/vue-web/Default/IndexedDB/fiches.db"
document="$profil/Documents/KALOMA PTME/Sauvegarde.kaloma"
mkdir -p "$(dirname "$donnees")" "$(dirname "$document")"
echo "fiches de la patiente" > "$donnees"
echo "sauvegarde chiffrée" > "$document"
wine "$installe/desinstaller.exe" /S
# Le désinstalleur se relance depuis un dossier temporaire : attendre que tous les programmes du préfixe finissent.
wineserver -w
[ ! -e "$installe" ] || echec "dossier d'installation encore présent : $(ls -A "$installe")"
[ ! -e "$menu" ] || echec "raccourci du menu Démarrer encore présent"
[ ! -e "$bureau" ] || echec "raccourci du bureau encore présent"
lire_registre
[ -z "$(valeur_registre DisplayName)" ] || echec "entrée de désinstallation encore présente"
attendre_egal "$(cat "$donnees")" "fiches de la patiente" "données de la fenêtre après désinstallation"
attendre_egal "$(cat "$document")" "sauvegarde chiffrée" "document après désinstallation"
echo "Installation Windows vérifiée."
