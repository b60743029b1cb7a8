; The Quennow installer for 64-bit Windows, built by scripts/dist-windows.sh:
;   makensis -INPUTCHARSET UTF8 -WX -DVERSION=1.0.0.0 -DSTAGE=<folder> \
;            -DOUTFILE=<setup.exe> -DWITH_WINDOW=0|1 -DSIZE_KB=<n> quennow.nsi
; STAGE holds what the zip holds: quennow-cli.exe, 说明.txt and, when
; WITH_WINDOW is 1, Quennow.exe. SIZE_KB is their size for Windows' list of
; installed programs.
; It installs into Program Files for every user, adds a Start-menu shortcut
; to the window and registers an uninstaller that removes exactly those files,
; the shortcut and the registry key, and the folder only if nothing else is
; left in it.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
; Program Files and HKLM need an administrator.
RequestExecutionLevel admin

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quennow"
!define UNINSTALLER "uninstall.exe"
!if ${WITH_WINDOW}
  !define MAIN_PROGRAM "Quennow.exe"
!else
  !define MAIN_PROGRAM "quennow-cli.exe"
!endif

Name "Quennow"
Caption "Quennow ${VERSION} 安装"
BrandingText "Quennow ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quennow"
; A second install goes where the first one went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "Quennow"
VIAddVersionKey /LANG=2052 "FileDescription" "Quennow ${VERSION} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" ""

!define MUI_ICON "quennow.ico"
!define MUI_UNICON "quennow.ico"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!if ${WITH_WINDOW}
  !define MUI_FINISHPAGE_RUN "$INSTDIR\Quennow.exe"
!endif
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\说明.txt"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; The installer is a 64-bit program, but say so anyway: the registry keys and
; the folders must be the 64-bit ones, never Wow6432Node or Program Files (x86).
Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Quennow"
  SetOutPath "$INSTDIR"
  File "${STAGE}\quennow-cli.exe"
  File "${STAGE}\说明.txt"
!if ${WITH_WINDOW}
  File "${STAGE}\Quennow.exe"
  CreateShortcut "$SMPROGRAMS\Quennow.lnk" "$INSTDIR\Quennow.exe"
!endif
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quennow"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quennow"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${MAIN_PROGRAM},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there: files the user added to the folder, and
; the folder with them, stay.
Section "Uninstall"
!if ${WITH_WINDOW}
  Delete "$SMPROGRAMS\Quennow.lnk"
  Delete "$INSTDIR\Quennow.exe"
!endif
  Delete "$INSTDIR\quennow-cli.exe"
  Delete "$INSTDIR\说明.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
