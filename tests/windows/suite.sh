#!/usr/bin/env bash
# Suite Windows : tests GoogleTest de l'exe sous Wine (CTest), puis contrôles d'acceptation de l'exe :
# console, enregistrement dans les Documents d'« Élodie », fenêtre navigateur menée par le Chromium de Debian,
# protocole de collaboration servi aux clients Linux.
# Suppose build-windows/ construit (scripts/construire-windows.sh) et build/ construit (scripts/construire.sh).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dossier="${KALOMA_BUILD_WINDOWS_DIR:-$racine/build-windows}"
export KALOMA_BUILD_WINDOWS_DIR="$dossier"
prefixe="$dossier/wine-prefixe"
lancer="$racine/tests/windows/lancer-sous-wine.sh"
export WINEPREFIX="$prefixe" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Préfixe créé au besoin, puis un seul wineserver gardé vivant pour toute la suite (sinon ~3 s par lancement).
"$lancer" "$prefixe" cmd /c exit
# Le serveur lancé par la création du préfixe doit finir avant d'en lancer un qui dure.
wineserver -w
wineserver -p
trap 'WINEPREFIX="$prefixe" wineserver -k 2>/dev/null || true' EXIT
"$lancer" "$prefixe" cmd /c exit

echo "-- Tests GoogleTest sous Wine"
(cd "$dossier" && ctest --output-on-failure --timeout 300 -j2)

echo "-- Programme fenêtré : pas de console noire derrière la fenêtre au double-clic"
entetes_pe="$(x86_64-w64-mingw32-objdump -p "$dossier/kaloma-ptme.exe")"
grep -qE '^Subsystem[[:space:]]+0+2[[:space:]]+\(Windows GUI\)' <<<"$entetes_pe" \
  || { echo "kaloma-ptme.exe n'est pas un programme fenêtré (une console s'ouvrirait)" >&2; exit 1; }

echo "-- Console de l'exe et enregistrement dans les Documents d'Élodie"
sortie="$(printf '%s\n' \
  '{"commande":"inconnue","arguments":{}}' \
  'pas du json' \
  '{"commande":"enregistrer_fichier_local","arguments":{"dossierApp":"KALOMA PTME","nomFichier":"accept-élodie.txt","contenuBase64":"Qm9uam91ciDDiWxvZGll","ouvrirApres":false}}' \
  | "$lancer" "$prefixe" "$dossier/kaloma-ptme.exe" --headless)"
chemin_windows="$(python3 - "$sortie" <<'PY'
import json, sys
lignes = sys.argv[1].split("\n")
assert len(lignes) == 3, lignes
reponses = [json.loads(l) for l in lignes]
assert reponses[0]["ok"] is False and "inconnue" in reponses[0]["erreur"], reponses[0]
assert reponses[1]["ok"] is False, reponses[1]
assert reponses[2]["ok"] is True, reponses[2]
chemin = reponses[2]["resultat"]
assert chemin.lower().startswith("c:\\users\\élodie\\documents\\kaloma ptme\\"), chemin
print(chemin)
PY
)"
chemin_linux="$(winepath -u "$chemin_windows")"
[ "$(cat "$chemin_linux")" = "Bonjour Élodie" ] || { echo "contenu inattendu dans $chemin_linux" >&2; exit 1; }
echo "enregistré : $chemin_windows"

echo "-- Fenêtre navigateur de l'exe : navigateur témoin, page menée par le Chromium de Debian"
# Sous un affichage virtuel : sans pilote d'affichage, Wine ne crée aucune fenêtre, pas même la fenêtre cachée qui
# reçoit la fermeture de session (Windows a toujours un bureau).
xvfb-run -a -s "-screen 0 1400x1000x24" node "$racine/tests/hote_navigateur/windows/navigateur_wine.test.mjs"

echo "-- Poste Windows : pare-feu du partage et Documents sous OneDrive, page de l'exe installé menée par Chromium"
node "$racine/tests/windows/poste_wine.test.mjs"

echo "-- Protocole de collaboration de l'exe, servi aux clients Linux (scénarios de build/)"
# Les tests de limite de descripteurs (RLIMIT_NOFILE, prlimit sur le pid) n'ont pas d'équivalent sous
# Windows : ils restent ceux du binaire Linux.
KALOMA_BINAIRE_HOTE="$racine/tests/windows/hote-sous-wine.sh" \
  "$racine/build/tests/lan_scenario/lan_scenario_tests" \
  --gtest_filter='Scenario.*:Durcissement.*:-Durcissement.LimiteDesDescripteursReleveeAuDemarrage:Durcissement.ConnexionsMuettesEnMasseNEpuisentPasLesDescripteurs:Durcissement.AucunPortNePeutSOuvrir'
echo "Suite Windows passée."
