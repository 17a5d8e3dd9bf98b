# Petits outils des vérifications de paquets (sourcé).
etape() { echo "-- [${SECONDS} s] $*"; }
echec() { echo "ÉCHEC : $*" >&2; exit 1; }
attendre_egal() {  # obtenu attendu libellé
  [ "$1" == "$2" ] || echec "$3 : obtenu « $1 », attendu « $2 »"
}
