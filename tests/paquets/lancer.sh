#!/usr/bin/env bash
# Suite « paquets » : construit le .deb et l'installation Windows, puis installe, lance et retire chacun.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$racine"
version="$(node -p "require('./client/package.json').version")"
cibles=(deb)
if [ -x scripts/construire-windows.sh ] || [ -n "${KALOMA_EXE_WINDOWS:-}" ]; then
  cibles+=(windows)
else
  echo "AVERTISSEMENT : scripts/construire-windows.sh absent, l'installation Windows n'est ni construite ni vérifiée." >&2
fi
# Un certificat jetable, auto-signé, pour éprouver la signature des fichiers Windows.
certificats="$(mktemp -d)"
trap 'rm -rf "$certificats"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=KALOMA PTME essai/O=KALOMA" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$certificats/cle.pem" -out "$certificats/certificat.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$certificats/cle.pem" -in "$certificats/certificat.pem" \
  -passout pass:"mot de passe d'essai" -out "$certificats/signature.pfx"
KALOMA_SIGNATURE_PFX="$certificats/signature.pfx" KALOMA_SIGNATURE_MDP="mot de passe d'essai" \
  ./scripts/paquets.sh "${cibles[@]}"

echo "-- Empreintes : dist-paquets/SHA256SUMS"
(cd dist-paquets && sha256sum -c SHA256SUMS)
attendus=("kaloma-ptme_${version}_amd64.deb")
[[ " ${cibles[*]} " == *" windows "* ]] && attendus+=("KALOMA-PTME-${version}-installation.exe")
for f in "${attendus[@]}"; do
  grep -qE "^[0-9a-f]{64}  $f\$" dist-paquets/SHA256SUMS || { echo "ÉCHEC : $f absent de SHA256SUMS" >&2; exit 1; }
done

tests/paquets/deb.sh "dist-paquets/kaloma-ptme_${version}_amd64.deb" "$version"
if [[ " ${cibles[*]} " == *" windows "* ]]; then
  tests/paquets/windows.sh "dist-paquets/KALOMA-PTME-${version}-installation.exe" "$version" "$certificats/certificat.pem"
fi
