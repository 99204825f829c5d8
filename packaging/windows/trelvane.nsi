; The installer of Trelvane and Orlenda for Windows, made by
; packaging/windows/package.sh with makensis, which defines:
;   VERSION   the project's version (1.0)
;   VERSION4  the same in four numbers (1.0.0.0)
;   FILES     a script of the File commands that install the files the zip
;             holds, folder by folder
;   UNFILES   a script of the Delete and RMDir commands that take them out again
;   SIZE_KB   what they take on disk, for the list of installed programs
;   LICENSE   the licence shown before installing (LICENSE, CR LF)
;   ICONS     the folder of trelvane.ico
;   OUTFILE   the installer to write
;
; It installs for the user running it, without administrator rights, into the
; user's own programs folder, and writes only below HKEY_CURRENT_USER. A user
; has one install: installing again replaces the one there, in its folder or in
; the one chosen now, the other then removed by its own uninstaller. The
; uninstaller removes the files it installed, and the shortcuts and registry
; entries that name its own folder, and nothing else: a file the user put into
; the folder stays, and so does the folder then; what names another folder
; (a copy installed there) stays too.

; A 64-bit installer, as the programs are: it needs no 32-bit layer of the
; system, and a 32-bit Windows, which could not run the programs, refuses it.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh

!define PRODUCT "Trelvane"
!define PUBLISHER "The Trelvane and Orlenda authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvane"
!define CLASSES "Software\Classes"
!define PROGID "Orlenda.wsz"
!define VERB_LABEL "Open with Orlenda"

Name "Trelvane and Orlenda ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Trelvane"
; A second install goes where the first one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Trelvane and Orlenda installer"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT License"

!define MUI_ICON "${ICONS}/trelvane.ico"
!define MUI_UNICON "${ICONS}/trelvane.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\trelvane.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Trelvane"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; Explorer reads the file types again.
!macro TellAssociationsChanged
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

; How the .wsz entries start the Orlenda of this install.
!define OPEN_WITH '"$INSTDIR\orlenda.exe" "%1"'

; The install there is, as its entry in the list of installed programs names
; it, is removed by its own uninstaller, run where it is (so that it is waited
; for, which leaves it to be removed here), before the files are written: in
; place, or from the folder it had. Its entries name its folder still, so it
; removes them all.
Function RemovePrevious
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIfNot} ${FileExists} "$0\uninstall.exe"
    Return
  ${EndIf}
  DetailPrint "Removing the install in $0"
  ExecWait '"$0\uninstall.exe" /S _?=$0'
  Delete "$0\uninstall.exe"
  RMDir "$0"
FunctionEnd

; Removes the shortcut LINK when it starts TARGET, and leaves it otherwise:
; a shortcut of another install stays. Read through the shell's own link
; object (IShellLinkW, loaded through IPersistFile).
Function un.DeleteShortcutTo
  Exch $0 ; LINK
  Exch
  Exch $1 ; TARGET
  Push $2
  Push $3
  Push $4
  StrCpy $4 ""
  System::Call 'ole32::CoCreateInstance(g "{00021401-0000-0000-C000-000000000046}", p 0, i 1, \
    g "{000214F9-0000-0000-C000-000000000046}", *p .r2) i .r3'
  ${If} $3 == 0
    System::Call '$2->0(g "{0000010B-0000-0000-C000-000000000046}", *p .r3) i .r4'
    ${If} $4 == 0
      System::Call '$3->5(w r0, i 0) i .r4'
      ${If} $4 == 0
        System::Call '$2->3(w .r4, i ${NSIS_MAX_STRLEN}, p 0, i 0)'
      ${Else}
        StrCpy $4 ""
      ${EndIf}
      System::Call '$3->2()'
    ${Else}
      StrCpy $4 ""
    ${EndIf}
    System::Call '$2->2()'
  ${EndIf}
  ${If} $4 == $1
    Delete $0
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

!macro DeleteShortcutTo LINK TARGET
  Push "${TARGET}"
  Push "${LINK}"
  Call un.DeleteShortcutTo
!macroend

Section "Programs"
  Call RemovePrevious
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Trelvane.lnk" "$INSTDIR\trelvane.exe" "" "$INSTDIR\trelvane.exe" 0 \
    SW_SHOWNORMAL "" "Converts Winamp skins into Quoril Pro skins"
  CreateShortcut "$SMPROGRAMS\Orlenda.lnk" "$INSTDIR\orlenda.exe" "" "$INSTDIR\orlenda.exe" 0 \
    SW_SHOWNORMAL "" "Shows the bitmaps of a Winamp skin"

  ; The entry in the system's list of installed programs.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Trelvane and Orlenda"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\trelvane.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ; .wsz files: Orlenda in their Open With list and in their context menu. It
  ; becomes what a double click opens only where no program is that already.
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Winamp skin"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\orlenda.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open" "" "${VERB_LABEL}"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '${OPEN_WITH}'
  WriteRegNone HKCU "${CLASSES}\.wsz\OpenWithProgids" "${PROGID}"
  ; The user's own choice, else the machine's.
  ReadRegStr $0 HKCU "${CLASSES}\.wsz" ""
  ${If} $0 == ""
    ReadRegStr $0 HKLM "${CLASSES}\.wsz" ""
  ${EndIf}
  ${If} $0 == ""
    WriteRegStr HKCU "${CLASSES}\.wsz" "" "${PROGID}"
  ${EndIf}
  WriteRegStr HKCU "${CLASSES}\SystemFileAssociations\.wsz\shell\Orlenda" "" "${VERB_LABEL}"
  WriteRegStr HKCU "${CLASSES}\SystemFileAssociations\.wsz\shell\Orlenda\command" "" \
    '${OPEN_WITH}'
  WriteRegStr HKCU "${CLASSES}\Applications\orlenda.exe" "FriendlyAppName" "Orlenda"
  WriteRegStr HKCU "${CLASSES}\Applications\orlenda.exe\SupportedTypes" ".wsz" ""
  WriteRegStr HKCU "${CLASSES}\Applications\orlenda.exe\shell\open\command" "" \
    '${OPEN_WITH}'
  !insertmacro TellAssociationsChanged
SectionEnd

Section "Uninstall"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  ; What names this folder is this install's; what names another is another's.
  !insertmacro DeleteShortcutTo "$SMPROGRAMS\Trelvane.lnk" "$INSTDIR\trelvane.exe"
  !insertmacro DeleteShortcutTo "$SMPROGRAMS\Orlenda.lnk" "$INSTDIR\orlenda.exe"

  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}

  ReadRegStr $0 HKCU "${CLASSES}\${PROGID}\shell\open\command" ""
  ${If} $0 == '${OPEN_WITH}'
    DeleteRegKey HKCU "${CLASSES}\${PROGID}"
    DeleteRegValue HKCU "${CLASSES}\.wsz\OpenWithProgids" "${PROGID}"
    ReadRegStr $0 HKCU "${CLASSES}\.wsz" ""
    ${If} $0 == "${PROGID}"
      DeleteRegValue HKCU "${CLASSES}\.wsz" ""
    ${EndIf}
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${CLASSES}\.wsz\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.wsz"
  ReadRegStr $0 HKCU "${CLASSES}\SystemFileAssociations\.wsz\shell\Orlenda\command" ""
  ${If} $0 == '${OPEN_WITH}'
    DeleteRegKey HKCU "${CLASSES}\SystemFileAssociations\.wsz\shell\Orlenda"
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${CLASSES}\SystemFileAssociations\.wsz\shell"
  DeleteRegKey /ifempty HKCU "${CLASSES}\SystemFileAssociations\.wsz"
  DeleteRegKey /ifempty HKCU "${CLASSES}\SystemFileAssociations"
  ReadRegStr $0 HKCU "${CLASSES}\Applications\orlenda.exe\shell\open\command" ""
  ${If} $0 == '${OPEN_WITH}'
    DeleteRegKey HKCU "${CLASSES}\Applications\orlenda.exe"
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${CLASSES}\Applications"
  !insertmacro TellAssociationsChanged
SectionEnd
