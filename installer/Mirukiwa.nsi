; Setup program of Mirukiwa. It puts the saver of the system's own bitness into the system
; folder with its settings file where that saver looks for it, which every user may read and
; write, can make it the current user's screen saver, and registers an uninstaller in the
; system's list of programs. The uninstaller takes the program and its entry away and leaves
; the settings file, which is the users'.
; With /LOCKSETTINGS (also with /S) the settings file is one that users may only read, for a
; managed PC: see SETTINGS_ACCESS_LOCKED.
; scripts/release.sh builds it:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.1.1 -DSCR32=... -DSCR64=... -DOUTFILE=... [-DSIGN] Mirukiwa.nsi
; With SIGN, the uninstaller and the setup program are signed as they are made, by
; scripts/sign.sh with the key that scripts/release.sh was given.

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

!ifdef SIGN
  ; makensis runs these from the folder of this script, with the environment it was given. The
  ; uninstaller is signed before it is stored in the setup program, so that the one that the
  ; setup program writes carries the signature; the setup program is signed last.
  !uninstfinalize '../scripts/sign.sh "%1" Uninstall.exe' = 0
  !finalize '../scripts/sign.sh "%1"' = 0
!endif

!define PRODUCT "ミルキワ"
!define PUBLISHER "Mirukiwa"
!define SAVER "Mirukiwa.scr"
!define SETTINGS "Mirukiwa.ini"
; The bytes the saver's settings dialog writes for the default values: the file as if a user had
; pressed the set button once (tests/install/installer.sh holds the two side by side).
!define SETTINGS_DEFAULTS "[UFO]$\r$\nCount=2$\r$\n[Disp]$\r$\nSpeed=200$\r$\n"
; The settings file's access list, whole, in the system's own notation (SDDL), by SIDs that are
; the same on every language of Windows: SYSTEM (S-1-5-18) and the Administrators
; (S-1-5-32-544) have full control (FA), the Users group (S-1-5-32-545) has "Read" and "Write" of
; the file's Security tab (FILE_GENERIC_READ | FILE_GENERIC_WRITE, 0x12019F), and nobody else
; has anything. It is protected (P): nothing of the folder's list is inherited. The system
; folder hands its Users the right to execute, and the rules that let everything under the
; Windows folder run would then let any user run a program written into this file. And it
; replaces the list there as a whole, so nothing that an earlier install granted stays.
; Not "Modify": with the right to delete, any user could delete or rename the shared file, and
; as no user may create it again in the system folder, nobody's settings would save after that.
; The profile functions rewrite the file in place, so reading and writing are all they need;
; their write access includes the file's attributes, so that right stays.
!define SETTINGS_ACCESS_OPEN "D:P(A;;FA;;;S-1-5-18)(A;;FA;;;S-1-5-32-544)(A;;0x12019f;;;S-1-5-32-545)"
; With /LOCKSETTINGS: the same list, but the Users group may only read (FILE_GENERIC_READ,
; 0x120089: no write, no execute). A file under the Windows folder that every user may write is
; a place where any user can put a script: the script rules of AppLocker, WDAC and SRP let
; everything under that folder run, and a script host runs a file of any name when it is told
; the language. No right on the file closes that way but the write right, so a managed PC that
; enforces such rules keeps the settings that its administrators set, for everyone.
!define SETTINGS_ACCESS_LOCKED "D:P(A;;FA;;;S-1-5-18)(A;;FA;;;S-1-5-32-544)(A;;0x120089;;;S-1-5-32-545)"
!define SDDL_REVISION_1 1
!define SE_FILE_OBJECT 1
; DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION
!define PROTECTED_ACCESS_LIST 0x80000004
!define GENERIC_WRITE 0x40000000
!define CREATE_NEW 1
!define OPEN_EXISTING 3
!define FILE_ATTRIBUTE_NORMAL 0x80
; The settings file is given its access list through a handle of its own, opened for that alone
; (READ_CONTROL | WRITE_DAC), as itself: a symbolic link, a junction or a mount point is opened
; instead of what it leads to (FILE_FLAG_OPEN_REPARSE_POINT), and a folder opens too
; (FILE_FLAG_BACKUP_SEMANTICS), so that what stands there can be looked at and refused.
!define ACCESS_LIST_RIGHTS 0x60000
!define FILE_SHARE_ALL 7
!define OPEN_AS_ITSELF 0x02200000
!define FILE_TYPE_DISK 1
!define FILE_ATTRIBUTE_DIRECTORY 0x10
!define FILE_ATTRIBUTE_REPARSE_POINT 0x400
!define BY_HANDLE_FILE_INFORMATION_SIZE 52
!define INVALID_HANDLE_VALUE -1
!define ERROR_FILE_EXISTS 80
!define ERROR_INVALID_DATA 13
!define ERROR_DIRECTORY 267
!define ERROR_CANT_ACCESS_FILE 1920
; The native machines that decide which saver goes where (IMAGE_FILE_MACHINE_*).
!define MACHINE_AMD64 0x8664
!define MACHINE_ARM64 0xAA64
!define MOVEFILE_DELAY_UNTIL_REBOOT 4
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

; The settings file's folder as the messages name it for the user.
Var SettingsFolder
; The access list that the settings file gets: SETTINGS_ACCESS_OPEN, or with /LOCKSETTINGS
; SETTINGS_ACCESS_LOCKED. Chosen from the command line on every run, so that running the setup
; program again with or without the option moves the file from the one to the other.
Var SettingsAccessList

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
LangString SettingsFailed ${LANG_ENGLISH} "The settings file $SettingsFolder\${SETTINGS} could not be prepared (error $0). The screen saver is installed, but only an administrator can save its settings."
LangString SettingsFailed ${LANG_JAPANESE} "設定ファイル $SettingsFolder\${SETTINGS} を用意できませんでした（エラー $0）。スクリーンセーバーはインストールされましたが、設定を保存できるのは管理者だけです。"
LangString SettingsNotAFile ${LANG_ENGLISH} "$SettingsFolder\${SETTINGS} is not a plain file (a folder or a link stands in its place, or the file has another name through a hard link), so it was left as it is (error $0). The screen saver is installed, but its settings cannot be saved."
LangString SettingsNotAFile ${LANG_JAPANESE} "$SettingsFolder\${SETTINGS} は普通のファイルではない（フォルダーかリンクがある、またはハード リンクで別の名前も持つ）ため、そのままにしました（エラー $0）。スクリーンセーバーはインストールされましたが、設定は保存できません。"
LangString SaverMovedAside ${LANG_ENGLISH} "The screen saver in place is in use; it was renamed to $0 and goes at the next restart."
LangString SaverMovedAside ${LANG_JAPANESE} "使用中のスクリーンセーバーを $0 に名前を変えました。次の再起動で削除されます。"
LangString SaverMovedAsideKept ${LANG_ENGLISH} "The screen saver in place is in use; it was renamed to $0, which could not be left to the next restart to delete: delete it once it is no longer in use."
LangString SaverMovedAsideKept ${LANG_JAPANESE} "使用中のスクリーンセーバーを $0 に名前を変えましたが、次の再起動で削除されるようにできませんでした。使われなくなってから削除してください。"

; SaverFile SOURCE: puts the saver into the system's own System32, measures it into $1 and makes
; its settings file (on ARM64 in SysWOW64, where the 32-bit saver's accesses go).
!macro SaverFile SOURCE
  ; A 32-bit program's System32 is redirected to SysWOW64 on a 64-bit system; the saver belongs
  ; in the real one, where the Screen Saver Settings of the system look for it.
  ${If} $OnWow64 = 1
    ${DisableX64FSRedirection}
  ${EndIf}
  SetOutPath "$SYSDIR"
  Call MoveRunningSaverAside
  File "/oname=${SAVER}" "${SOURCE}"
  ${GetSize} "$SYSDIR" "/M=${SAVER} /S=0K /G=0" $1 $2 $3
  ; The settings file goes where the installed saver looks for it: beside its own name for its
  ; file. The 64-bit saver on x64 sees the real System32, here under the name that a 32-bit
  ; program has for it. Not with the redirection switched off: the security functions load
  ; their provider library when first used, and that would then be the 64-bit one, which a
  ; 32-bit program cannot load. The 32-bit saver on ARM64 is itself redirected: its file lies
  ; in the real System32, but what it opens there is in SysWOW64, the folder that this 32-bit
  ; program sees as System32 with the redirection on.
  ${If} $OnWow64 = 1
    ${EnableX64FSRedirection}
  ${EndIf}
  ${If} $OnWow64 = 1
  ${AndIf} $NativeMachine <> ${MACHINE_ARM64}
    StrCpy $SettingsFolder "$SYSDIR"
    Push "$WINDIR\Sysnative"
  ${Else}
    ${If} $OnWow64 = 1
      StrCpy $SettingsFolder "$WINDIR\SysWOW64"
    ${Else}
      StrCpy $SettingsFolder "$SYSDIR"
    ${EndIf}
    Push "$SYSDIR"
  ${EndIf}
  Call SettingsFile
!macroend

; The native machine of the system (IMAGE_FILE_MACHINE_*), and whether this 32-bit program runs
; on a 64-bit system (x64 or ARM64), where the system's own System32 is not the folder it sees
; by that name and its registry keys would land in the 32-bit view.
Var NativeMachine
Var OnWow64

; One file section per build, so that the space the components page asks for is the one saver
; that is installed; .onInit leaves only the one that fits the system selected: the 64-bit
; saver on x64, the 32-bit one on 32-bit Windows and on ARM64 (where Windows 10 runs 32-bit x86
; programs but no x64 ones), both into the system's own System32.
Section "-Saver64" Saver64
  !insertmacro SaverFile "${SCR64}"
SectionEnd

Section "-Saver32" Saver32
  !insertmacro SaverFile "${SCR32}"
SectionEnd

; MoveRunningSaverAside: makes room for the new saver where the one in place cannot be
; overwritten, and lets the uninstaller take away one that cannot be deleted. A saver that runs
; (the preview in the Screen Saver Settings, or the saver itself during a silent install on an
; idle machine) holds its file, and the system refuses to write or delete it, but lets it be
; renamed. So the old file moves aside within the folder, under a name that is no .scr (the
; Screen Saver Settings list none of it), and is removed at the next restart: what is left to
; the restart is only ever that name, never Mirukiwa.scr, which a new install may have filled
; again by then. Runs with the redirection switched off as its caller set it. One function for
; the setup program and one for the uninstaller (PREFIX "un."), from this one macro.
!macro MoveRunningSaverAside PREFIX
Function ${PREFIX}MoveRunningSaverAside
  Push $0
  Push $1
  ${If} ${FileExists} "$SYSDIR\${SAVER}"
    ClearErrors
    FileOpen $1 "$SYSDIR\${SAVER}" a
    ${IfNot} ${Errors}
      FileClose $1
    ${Else}
      ; A name that an earlier aside, still waiting for its restart, does not hold.
      ${For} $1 1 99
        StrCpy $0 "$SYSDIR\${SAVER}.old$1"
        ${IfNot} ${FileExists} "$0"
          ClearErrors
          Rename "$SYSDIR\${SAVER}" "$0"
          ${IfNot} ${Errors}
            ; Deleting it now would only be refused while the program runs.
            System::Call 'kernel32::MoveFileExW(w r0, p 0, i ${MOVEFILE_DELAY_UNTIL_REBOOT}) i .r1'
            ${If} $1 <> 0
              DetailPrint "$(SaverMovedAside)"
            ${Else}
              DetailPrint "$(SaverMovedAsideKept)"
            ${EndIf}
            ${Break}
          ${EndIf}
        ${EndIf}
      ${Next}
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro MoveRunningSaverAside ""
!insertmacro MoveRunningSaverAside "un."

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

; SettingsFile: [the saver's folder] -> []. The settings file beside the installed saver. The
; Screen Saver Settings start the saver's settings dialog without elevation, and such a process
; may neither create a file in the system folder nor write one that inherits the folder's
; rights; so the file is made here, with the saver's defaults, and given an access list of its
; own that lets the Users group read and write this one file (never the folder), or with
; /LOCKSETTINGS only read it. A file that is there already keeps its contents byte for byte and
; gets the same list, in place of its own. A
; failure is shown, and ends the setup program with that error code (also under /S, where nobody
; sees the box).
Function SettingsFile
  Exch $2
  Push $0
  Push $1
  ; Made only where there is none: one call, so that no file can appear between a look and the
  ; write.
  System::Call 'kernel32::CreateFileW(w "$2\${SETTINGS}", i ${GENERIC_WRITE}, i 0, p 0, i ${CREATE_NEW}, i ${FILE_ATTRIBUTE_NORMAL}, p 0) p .r1 ?e'
  Pop $0
  ${If} $1 <> ${INVALID_HANDLE_VALUE}
    FileWrite $1 "${SETTINGS_DEFAULTS}"
    FileClose $1
    StrCpy $0 0
  ${ElseIf} $0 = ${ERROR_FILE_EXISTS}
    StrCpy $0 0
  ${EndIf}
  ${If} $0 = 0
    Push "$2\${SETTINGS}"
    Call SetSettingsAccess
    Pop $0
  ${EndIf}
  ${If} $0 = ${ERROR_DIRECTORY}
  ${OrIf} $0 = ${ERROR_CANT_ACCESS_FILE}
    DetailPrint "$(SettingsNotAFile)"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(SettingsNotAFile)" /SD IDOK
  ${ElseIf} $0 <> 0
    DetailPrint "$(SettingsFailed)"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(SettingsFailed)" /SD IDOK
  ${EndIf}
  ${If} $0 <> 0
    SetErrorLevel $0
  ${EndIf}
  Pop $1
  Pop $0
  Pop $2
FunctionEnd

; SetSettingsAccess: [path] -> [0, or the system's error code]. Gives the file the settings file's
; access list ($SettingsAccessList), made afresh and protected, through the system's security
; functions on a handle to the file itself. The list that is there is never read: whatever an
; earlier setup program or an administrator granted, and whatever the folder hands down, the
; file ends with exactly these three entries. Whatever stands at the path that is not a plain
; file gets nothing (ERROR_DIRECTORY for a folder, ERROR_CANT_ACCESS_FILE for a link, a file of
; more than one name or a device).
Function SetSettingsAccess
  Exch $0 ; the path
  Push $1 ; the result
  Push $2 ; the access list, inside the security descriptor
  Push $3 ; the security descriptor made from $SettingsAccessList
  Push $4 ; whether the descriptor holds an access list
  Push $5 ; the system's error code of the last call
  Push $6 ; whether that list counts as a default one (not needed here)
  Push $7 ; the file
  StrCpy $2 0
  StrCpy $3 0
  StrCpy $4 0
  System::Call 'kernel32::CreateFileW(w r0, i ${ACCESS_LIST_RIGHTS}, i ${FILE_SHARE_ALL}, p 0, i ${OPEN_EXISTING}, i ${OPEN_AS_ITSELF}, p 0) p .r7 ?e'
  Pop $1
  ${If} $7 <> ${INVALID_HANDLE_VALUE}
    Push $7
    Call PlainFile
    Pop $1
  ${EndIf}
  ${If} $1 = 0
    System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "$SettingsAccessList", i ${SDDL_REVISION_1}, *p .r3, p 0) i .r1 ?e'
    Pop $5
    ${If} $1 <> 0
      System::Call 'advapi32::GetSecurityDescriptorDacl(p r3, *i .r4, *p .r2, *i .r6) i .r1 ?e'
      Pop $5
    ${EndIf}
    ${If} $1 <> 0
      StrCpy $1 0
    ${Else}
      StrCpy $1 $5
    ${EndIf}
  ${EndIf}
  ; Never without a list: no list at all would give everyone every right.
  ${If} $1 = 0
  ${AndIf} $4 <> 0
  ${AndIf} $2 <> 0
    System::Call 'advapi32::SetSecurityInfo(p r7, i ${SE_FILE_OBJECT}, i ${PROTECTED_ACCESS_LIST}, p 0, p 0, p r2, p 0) i .r1'
  ${ElseIf} $1 = 0
    StrCpy $1 ${ERROR_INVALID_DATA}
  ${EndIf}
  ${If} $3 <> 0
    System::Call 'kernel32::LocalFree(p r3)'
  ${EndIf}
  ${If} $7 <> ${INVALID_HANDLE_VALUE}
    System::Call 'kernel32::CloseHandle(p r7)'
  ${EndIf}
  StrCpy $0 $1
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; PlainFile: [handle] -> [0, or the system's error code]. 0 for a file on a disk that is neither
; a folder nor a reparse point and has no name but this one. A file's access list is the file's,
; whichever of its names it is set through: through a hard link in the system folder, the list of
; a file elsewhere (one that a user linked there, say) would be changed.
Function PlainFile
  Exch $0 ; the handle, then the result
  Push $1
  Push $2 ; what the system knows of the file (BY_HANDLE_FILE_INFORMATION)
  Push $3
  System::Call 'kernel32::GetFileType(p r0) i .r1'
  ${If} $1 <> ${FILE_TYPE_DISK}
    StrCpy $0 ${ERROR_CANT_ACCESS_FILE}
  ${Else}
    System::Alloc ${BY_HANDLE_FILE_INFORMATION_SIZE}
    Pop $2
    System::Call 'kernel32::GetFileInformationByHandle(p r0, p r2) i .r1 ?e'
    Pop $0
    ${If} $1 <> 0
      ; Its attributes (dwFileAttributes) and its number of names (nNumberOfLinks), with the
      ; three times, the volume and the size between them.
      System::Call '*$2(i .r1, i, i, i, i, i, i, i, i, i, i .r3)'
      ${If} $1 & ${FILE_ATTRIBUTE_DIRECTORY}
        StrCpy $0 ${ERROR_DIRECTORY}
      ${ElseIf} $1 & ${FILE_ATTRIBUTE_REPARSE_POINT}
      ${OrIf} $3 > 1
        StrCpy $0 ${ERROR_CANT_ACCESS_FILE}
      ${Else}
        StrCpy $0 0
      ${EndIf}
    ${ElseIf} $0 = 0
      StrCpy $0 ${ERROR_INVALID_DATA}
    ${EndIf}
    System::Free $2
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Function .onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_OK|MB_ICONSTOP "$(NeedAdmin)" /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  ; The option alone, in any case: GetOptions also finds a longer word that begins with it, and
  ; hands over the rest as its value.
  StrCpy $SettingsAccessList "${SETTINGS_ACCESS_OPEN}"
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/LOCKSETTINGS" $1
  ${IfNot} ${Errors}
  ${AndIf} $1 == ""
    StrCpy $SettingsAccessList "${SETTINGS_ACCESS_LOCKED}"
  ${EndIf}
  ; From IsWow64Process2 where the system has it (Windows 10 and later; the System plugin looks it
  ; up by name), else from the machine that older systems record in their shared data page.
  ${GetNativeMachineArchitecture} $NativeMachine
!ifdef TEST_NATIVE_MACHINE
  ; The installer test's stand-in for a system it cannot run on (ARM64).
  StrCpy $NativeMachine ${TEST_NATIVE_MACHINE}
!endif
  StrCpy $OnWow64 1
  ${If} $NativeMachine = ${MACHINE_AMD64}
    SectionSetFlags ${Saver32} 0
  ${ElseIf} $NativeMachine = ${MACHINE_ARM64}
    SectionSetFlags ${Saver64} 0
  ${Else}
    SectionSetFlags ${Saver64} 0
    StrCpy $OnWow64 0
  ${EndIf}
  ${If} $OnWow64 = 1
    ; The entry of a program of the system's own folder belongs in the system's own view.
    SetRegView 64
    ${If} $INSTDIR == "$PROGRAMFILES\Mirukiwa"
      StrCpy $INSTDIR "$PROGRAMFILES64\Mirukiwa"
    ${EndIf}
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
  ; A saver that is running (the preview of the Screen Saver Settings) moves aside and goes at
  ; the next restart; the name of the saver itself is free at once, for a new install.
  Call un.MoveRunningSaverAside
  Delete "$SYSDIR\${SAVER}"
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
