; The display's installer. package.sh compiles it with:
;   VERSION   the program's version (1.2.3)
;   FILES     an include with the File lines for everything in the staging
;             folder, laid out as the installation (cmake --install and the
;             libraries, plugins, QML modules and fonts around it)
;   UNFILES   an include with the matching Delete and RMDir lines
;   ICON      the program's icon (dalvi_display.ico)
;   SETTINGS_TEMPLATE  the commented settings.ini written for a new user
;   OUTFILE   the installer to write
;
; A per-user installation, without administrator rights: the display runs in
; the account of the terminal's user, at that user's logon, and keeps its
; settings, pairing and logs in that user's folders. Those are never removed
; here, so a reinstall or an uninstall and install leaves the display paired.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

!macro REQUIRE name
  !ifndef ${name}
    !error "installer.nsi needs ${name} (see package.sh)"
  !endif
!macroend
!insertmacro REQUIRE VERSION
!insertmacro REQUIRE FILES
!insertmacro REQUIRE UNFILES
!insertmacro REQUIRE OUTFILE
!insertmacro REQUIRE ICON
!insertmacro REQUIRE SETTINGS_TEMPLATE

!define PRODUCT "Dalvi Display"
!define EXE "dalvi_display.exe"
!define UNINSTALLER "uninstall.exe"
; Where the program reads its settings (Qt's per-user configuration folder of
; organisation "Dalvi", application "dalvi-display").
!define SETTINGS_DIR "$LOCALAPPDATA\Dalvi\dalvi-display"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\DalviDisplay"
!define PRODUCT_KEY "Software\Dalvi\Dalvi Display"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${PRODUCT_KEY}" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "Dalvi"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Dalvi"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}/installer_side.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}/installer_side.bmp"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_SHOWREADME "${SETTINGS_DIR}\settings.ini"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(OpenSettings)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the one shown where Windows speaks neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString OpenSettings ${LANG_ENGLISH} "Open the settings file"
LangString OpenSettings ${LANG_RUSSIAN} "Открыть файл настроек"

; A new installation has only the template: the finish page offers to open
; it, rather than to start a display that knows no services yet.
Var NewSettings
Function FinishPageShow
  ${If} $NewSettings == 1
    ${NSD_Uncheck} $mui.FinishPage.Run
    ${NSD_Check} $mui.FinishPage.ShowReadme
  ${EndIf}
FunctionEnd

; A running display holds its files open: it is asked to close (as Alt+F4
; would; it then ends cleanly and writes its last summary), and ended when it
; has not gone after a few seconds.
!macro CLOSE_RUNNING_DISPLAY un
Function ${un}CloseRunningDisplay
  ; taskkill answers 0 while a display of this user is there to be asked.
  StrCpy $1 0
  ${Do}
    nsExec::Exec '"$SYSDIR\taskkill.exe" /IM ${EXE}'
    Pop $0
    ${IfThen} $0 != 0 ${|} ${ExitDo} ${|}
    ${If} $1 >= 20
      nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM ${EXE}'
      Pop $0
      Sleep 1000
      ${ExitDo}
    ${EndIf}
    IntOp $1 $1 + 1
    Sleep 500
  ${Loop}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_DISPLAY ""
!insertmacro CLOSE_RUNNING_DISPLAY "un."

Section "${PRODUCT}" SecMain
  SectionIn RO
  SetShellVarContext current
  Call CloseRunningDisplay
  ; An installation already there is removed by its own uninstaller first,
  ; in place: files an older version had and this one has not go with it,
  ; and only those (the settings and the pairing stay, as always).
  ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    ExecWait '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  ${EndIf}

  SetOutPath "$INSTDIR"
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The commented template, only where no settings file exists yet: the
  ; technician's settings survive every reinstall.
  StrCpy $NewSettings 0
  ${IfNot} ${FileExists} "${SETTINGS_DIR}\settings.ini"
    StrCpy $NewSettings 1
    CreateDirectory "${SETTINGS_DIR}"
    SetOutPath "${SETTINGS_DIR}"
    File "/oname=settings.ini" "${SETTINGS_TEMPLATE}"
    SetOutPath "$INSTDIR"
  ${EndIf}

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  ; A terminal that reboots shows the display again at its user's logon.
  WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\${EXE}"'

  WriteRegStr HKCU "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Dalvi"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${EXE}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Removes exactly the files this version installed (never a whole folder
; that someone may have chosen badly), the shortcut and the logon entry.
; Settings, the stored pairing, the picture cache and the log file stay.
Section "Uninstall"
  SetShellVarContext current
  Call un.CloseRunningDisplay
  !include "${UNFILES}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${PRODUCT_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Dalvi"
SectionEnd
