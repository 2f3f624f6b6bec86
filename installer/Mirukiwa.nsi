; Setup program of Mirukiwa. It puts the saver of the system's own bitness into the system
; folder, can make it the current user's screen saver, and registers an uninstaller in the
; system's list of programs. The uninstaller takes the program and its entry away and leaves the
; settings file, which is the user's. scripts/release.sh builds it:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.1.1 -DSCR32=... -DSCR64=... -DOUTFILE=... Mirukiwa.nsi

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include x64.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!ifndef VERSION | SCR32 | SCR64 | OUTFILE
  !error "VERSION, SCR32, SCR64 and OUTFILE must be defined (-D...)"
!endif

!define PRODUCT "ミルキワ"
!define PUBLISHER "Mirukiwa"
!define SAVER "Mirukiwa.scr"
!define UNINSTALLER "Uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirukiwa"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SPI_SETSCREENSAVEACTIVE 0x0011
!define SPIF_UPDATEINIFILE_SENDCHANGE 3

Name "${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The saver itself goes into the system folder; the folder here only holds the uninstaller.
; .onInit moves it to the 64-bit Program Files on 64-bit Windows.
InstallDir "$PROGRAMFILES\Mirukiwa"

VIProductVersion ${VERSION}
VIFileVersion ${VERSION}
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" ""

; The saver's own icon, so that the download looks like what it installs. (makensis reads
; paths relative to the folder of this script.)
!define MUI_ICON "../main/Mirukiwa.ico"
!define MUI_UNICON "../main/Mirukiwa.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one shown where the system's language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString SaverSection ${LANG_ENGLISH} "Mirukiwa screen saver"
LangString SaverSection ${LANG_JAPANESE} "ミルキワ スクリーンセーバー"
LangString SaverText ${LANG_ENGLISH} "Puts the screen saver for this Windows (32-bit or 64-bit) into the system folder."
LangString SaverText ${LANG_JAPANESE} "この Windows に合ったスクリーンセーバー（32 ビット版または 64 ビット版）をシステム フォルダーに入れます。"
LangString CurrentSection ${LANG_ENGLISH} "Use as my screen saver"
LangString CurrentSection ${LANG_JAPANESE} "現在のスクリーンセーバーにする"
LangString CurrentText ${LANG_ENGLISH} "Makes Mirukiwa the screen saver of the user who runs this setup."
LangString CurrentText ${LANG_JAPANESE} "このセットアップを実行しているユーザーのスクリーンセーバーをミルキワにします。"
LangString NeedAdmin ${LANG_ENGLISH} "Installing Mirukiwa needs administrator rights."
LangString NeedAdmin ${LANG_JAPANESE} "ミルキワのインストールには管理者の権限が必要です。"

; One file section per bitness, so that the space the components page asks for is the one
; saver that is installed; .onInit leaves only the one that fits the system selected.
Section "-Saver64" Saver64
  ; A 32-bit program's System32 is redirected to SysWOW64; the 64-bit saver belongs in the
  ; real one, where the 64-bit Screen Saver Settings look for it.
  ${DisableX64FSRedirection}
  SetOutPath "$SYSDIR"
  File "/oname=${SAVER}" "${SCR64}"
  ${GetSize} "$SYSDIR" "/M=${SAVER} /S=0K /G=0" $1 $2 $3
  ${EnableX64FSRedirection}
SectionEnd

Section "-Saver32" Saver32
  SetOutPath "$SYSDIR"
  File "/oname=${SAVER}" "${SCR32}"
  ${GetSize} "$SYSDIR" "/M=${SAVER} /S=0K /G=0" $1 $2 $3
SectionEnd

Section "!$(SaverSection)" SaverSection
  SectionIn RO
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\${SAVER},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1 ; KB, measured by the file section
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "$(CurrentSection)" CurrentSection
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\${SAVER}"
  ; Through the system, so that a saver that was switched off comes on at once, not only at
  ; the next logon.
  System::Call "user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})"
SectionEnd

Function .onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_OK|MB_ICONSTOP "$(NeedAdmin)" /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  ${If} ${RunningX64}
    SectionSetFlags ${Saver32} 0
    ; The installer is a 32-bit program, whose HKLM keys would land in the 32-bit view
    ; (WOW6432Node); the entry of a 64-bit program belongs in the system's own view.
    SetRegView 64
    ${If} $INSTDIR == "$PROGRAMFILES\Mirukiwa"
      StrCpy $INSTDIR "$PROGRAMFILES64\Mirukiwa"
    ${EndIf}
  ${Else}
    SectionSetFlags ${Saver64} 0
  ${EndIf}
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SaverSection} "$(SaverText)"
  !insertmacro MUI_DESCRIPTION_TEXT ${CurrentSection} "$(CurrentText)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
  ${EndIf}
  ; A saver that is running (the preview of the Screen Saver Settings) goes at the next restart.
  Delete /REBOOTOK "$SYSDIR\${SAVER}"
  ${If} ${RunningX64}
    ${EnableX64FSRedirection}
  ${EndIf}

  ; Only our own saver is switched off; one the user has chosen since stays. The comparison
  ; ignores case, and the name fits 8.3, so the short form of the path is the same path.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$SYSDIR\${SAVER}"
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    System::Call "user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})"
  ${EndIf}

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; This runs as a copy in the temporary folder: the uninstaller the user started hands over
  ; to it and exits, and cannot be deleted until it has gone.
  ${For} $1 1 50
    Delete "$INSTDIR\${UNINSTALLER}"
    ${IfNot} ${FileExists} "$INSTDIR\${UNINSTALLER}"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Next}
  Delete /REBOOTOK "$INSTDIR\${UNINSTALLER}"
  RMDir /REBOOTOK "$INSTDIR"
SectionEnd
