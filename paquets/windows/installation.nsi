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

!ifdef SIGNER
; Désinstalleur et setup signés dès leur écriture (scripts/paquets.sh fournit la commande).
!uninstfinalize '"${SIGNER}" "%1"' = 0
!finalize '"${SIGNER}" "%1"' = 0
!endif

; Un programme en cours d'exécution ne s'ouvre pas en écriture sous Windows : c'est le signe qu'il tourne.
; Après la fermeture de sa fenêtre, l'hôte peut mettre quelques secondes à s'arrêter : on l'attend jusqu'à
; 30 s (vérification chaque seconde), puis l'installation comme la désinstallation s'arrêtent avec un message,
; au lieu d'échouer à mi-chemin.
!define ATTENTE_FERMETURE_S 30
!macro VERIFIER_PROGRAMME_FERME prefixe action
Function ${prefixe}verifierProgrammeFerme
  IfFileExists "$INSTDIR\${EXE}" 0 ferme
  StrCpy $1 0
essai:
  ClearErrors
  FileOpen $0 "$INSTDIR\${EXE}" a
  IfErrors ouvert
  FileClose $0
  Goto libre
ouvert:
  IntCmp $1 ${ATTENTE_FERMETURE_S} refus
  IntCmp $1 0 0 attente attente
  DetailPrint "Fermeture de KALOMA PTME…"
  IfSilent attente
  Banner::show /NOUNLOAD "Fermeture de KALOMA PTME…"
attente:
  Sleep 1000
  IntOp $1 $1 + 1
  Goto essai
refus:
  IfSilent +2
  Banner::destroy
  MessageBox MB_OK|MB_ICONSTOP "KALOMA PTME est encore ouvert sur ce poste.$\r$\n$\r$\nFermez la fenêtre de KALOMA PTME, attendez quelques secondes, puis relancez ${action}. Rien n'a été modifié." /SD IDOK
  SetErrorLevel 2
  Quit
libre:
  IntCmp $1 0 ferme
  IfSilent ferme
  Banner::destroy
ferme:
FunctionEnd
!macroend
!insertmacro VERIFIER_PROGRAMME_FERME "" "l'installation"
!insertmacro VERIFIER_PROGRAMME_FERME "un." "la désinstallation"

; Installation par utilisateur : lancée « en tant qu'administrateur » avec un autre compte que celui de la
; session (celui du bureau), elle irait dans le profil de cet autre compte. On compare le compte du processus
; du bureau à celui du setup ; quand l'un des deux ne peut pas être lu, rien n'est refusé.
Function verifierCompteDeLaSession
  System::Call 'user32::GetShellWindow() p .r0'
  StrCmp $0 0 fin
  System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
  ; PROCESS_QUERY_LIMITED_INFORMATION
  System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r1) p .r2'
  StrCmp $2 0 fin
  System::Call 'kernel32::GetCurrentProcess() p .r3'
  System::Alloc 512
  Pop $4
  System::Alloc 512
  Pop $5
  StrCpy $6 0
  ; TOKEN_QUERY = 8 ; TokenUser = 1 ; le SID est le premier membre de TOKEN_USER.
  System::Call 'advapi32::OpenProcessToken(p r2, i 8, *p .r7) i .r8'
  StrCmp $8 0 liberer
  System::Call 'advapi32::GetTokenInformation(p r7, i 1, p r4, i 512, *i .r9) i .r8'
  System::Call 'kernel32::CloseHandle(p r7)'
  StrCmp $8 0 liberer
  System::Call 'advapi32::OpenProcessToken(p r3, i 8, *p .r7) i .r8'
  StrCmp $8 0 liberer
  System::Call 'advapi32::GetTokenInformation(p r7, i 1, p r5, i 512, *i .r9) i .r8'
  System::Call 'kernel32::CloseHandle(p r7)'
  StrCmp $8 0 liberer
  System::Call '*$4(p .r7)'
  System::Call '*$5(p .r8)'
  System::Call 'advapi32::EqualSid(p r7, p r8) i .r6'
  IntCmp $6 0 0 liberer liberer
  StrCpy $6 "autre"
liberer:
  System::Call 'kernel32::CloseHandle(p r2)'
  System::Free $4
  System::Free $5
  StrCmp $6 "autre" 0 fin
  MessageBox MB_OK|MB_ICONSTOP "Cette installation a été lancée avec un autre compte (« Exécuter en tant qu'administrateur ») que celui de la session ouverte.$\r$\n$\r$\nKALOMA PTME s'installe pour le compte qui l'utilise, sans droits d'administrateur : relancez l'installation par un simple double-clic. Rien n'a été modifié." /SD IDOK
  SetErrorLevel 3
  Quit
fin:
FunctionEnd

Function .onInit
  SetShellVarContext current
  Call verifierCompteDeLaSession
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
