; Programme d'installation Windows de KALOMA PTME : par utilisateur, sans droits d'administrateur.
; Construit par scripts/paquets.sh, qui fournit : VERSION, VERSION_WINDOWS (a.b.c.d), PROGRAMME (le .exe),
; ICONE (.ico), TAILLE_KO et SORTIE (le setup produit).
; La désinstallation ne retire que ce que l'installation a posé : les données (profil de la fenêtre sous
; %LOCALAPPDATA%\KALOMA, documents sous Documents\KALOMA PTME) restent.

Unicode true
; Setup 64 bits : le seul qui tourne sous un Wine 64 bits pur, et le format natif des postes actuels.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!define NOM "KALOMA PTME"
!define EDITEUR "KALOMA"
!define EXE "kaloma-ptme.exe"
!define DESINSTALLEUR "desinstaller.exe"
!define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NOM}"

Name "${NOM}"
OutFile "${SORTIE}"
InstallDir "$LOCALAPPDATA\Programs\${NOM}"
BrandingText "${NOM} ${VERSION}"
; Un fichier qui ne s'écrit pas arrête l'installation : jamais de programme à moitié remplacé.
AllowSkipFiles off
ShowInstDetails nevershow
ShowUninstDetails nevershow

!include "MUI2.nsh"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "Installation de ${NOM} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "KALOMA PTME va être installé pour votre compte, sans droits d'administrateur, dans :$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\nSi une version précédente est installée, elle sera remplacée ; vos fiches et vos documents sont conservés.$\r$\n$\r$\nCliquez sur Installer pour continuer."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Ouvrir KALOMA PTME"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "KALOMA PTME va être retiré de cet ordinateur. Vos fiches (base de la fenêtre) et vos documents du dossier Documents\KALOMA PTME sont conservés."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "French"

VIProductVersion "${VERSION_WINDOWS}"
VIFileVersion "${VERSION_WINDOWS}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductName" "${NOM}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileDescription" "Installation de ${NOM}"
VIAddVersionKey /LANG=${LANG_FRENCH} "CompanyName" "${EDITEUR}"
VIAddVersionKey /LANG=${LANG_FRENCH} "LegalCopyright" "© ${EDITEUR}"

; Un programme en cours d'exécution ne s'ouvre pas en écriture sous Windows : c'est le signe qu'il tourne.
; L'installation comme la désinstallation s'arrêtent alors avec un message, au lieu d'échouer à mi-chemin.
!macro VERIFIER_PROGRAMME_FERME prefixe action
Function ${prefixe}verifierProgrammeFerme
  IfFileExists "$INSTDIR\${EXE}" 0 ferme
  ClearErrors
  FileOpen $0 "$INSTDIR\${EXE}" a
  IfErrors ouvert
  FileClose $0
  Goto ferme
ouvert:
  MessageBox MB_OK|MB_ICONSTOP "KALOMA PTME est ouvert sur ce poste.$\r$\n$\r$\nFermez la fenêtre de KALOMA PTME, puis relancez ${action}. Rien n'a été modifié." /SD IDOK
  SetErrorLevel 2
  Quit
ferme:
FunctionEnd
!macroend
!insertmacro VERIFIER_PROGRAMME_FERME "" "l'installation"
!insertmacro VERIFIER_PROGRAMME_FERME "un." "la désinstallation"

Function .onInit
  SetShellVarContext current
  Call verifierProgrammeFerme
FunctionEnd

Section "KALOMA PTME" SectionProgramme
  SectionIn RO
  ; L'application a pu être ouverte depuis l'accueil : nouvelle vérification juste avant la copie.
  Call verifierProgrammeFerme
  SetOutPath "$INSTDIR"
  File "/oname=${EXE}" "${PROGRAMME}"
  WriteUninstaller "$INSTDIR\${DESINSTALLEUR}"

  CreateShortcut "$SMPROGRAMS\${NOM}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "Suivi de la PTME, hors ligne"
  CreateShortcut "$DESKTOP\${NOM}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "Suivi de la PTME, hors ligne"

  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayName" "${NOM}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "Publisher" "${EDITEUR}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "UninstallString" '"$INSTDIR\${DESINSTALLEUR}"'
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\${DESINSTALLEUR}" /S'
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoRepair" 1
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "EstimatedSize" ${TAILLE_KO}
SectionEnd

Function un.onInit
  SetShellVarContext current
  Call un.verifierProgrammeFerme
FunctionEnd

; Fichier par fichier, jamais de suppression récursive : le dossier ne part que s'il est vide.
Section "Uninstall"
  Delete "$SMPROGRAMS\${NOM}.lnk"
  Delete "$DESKTOP\${NOM}.lnk"
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\${DESINSTALLEUR}"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${CLE_DESINSTALLATION}"
SectionEnd
