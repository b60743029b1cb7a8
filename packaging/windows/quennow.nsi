; The Quennow installer for 64-bit Windows, built by scripts/dist-windows.sh:
;   makensis -INPUTCHARSET UTF8 -WX -DVERSION=1.0.0.0 -DSTAGE=<folder> \
;            -DOUTFILE=<setup.exe> -DWITH_WINDOW=0|1 -DSIZE_KB=<n> quennow.nsi
; STAGE holds what the zip holds: quennow-cli.exe, 说明.txt and, when
; WITH_WINDOW is 1, Quennow.exe. SIZE_KB is their size for Windows' list of
; installed programs.
; It installs into Program Files for every user, adds a Start-menu shortcut
; and a 发送到 (Send to) shortcut to the window, offers to put the folder on
; the system PATH (a checkbox, on by default) so that quennow-cli runs from
; any 命令提示符, and registers an uninstaller that removes exactly those
; files, the shortcuts, the PATH entry and the registry key, and the folder
; only if nothing else is left in it.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
; Program Files and HKLM need an administrator.
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quennow"
!define UNINSTALLER "uninstall.exe"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; NSIS strings hold at most NSIS_MAX_STRLEN characters: a longer PATH would
; come back cut short, and writing it back would lose the rest. Such a PATH
; is left alone (说明.txt says how to add the folder by hand).
!define /math PATH_ROOM ${NSIS_MAX_STRLEN} - 300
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
!insertmacro MUI_PAGE_COMPONENTS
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

Section "Quennow" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\quennow-cli.exe"
  File "${STAGE}\说明.txt"
!if ${WITH_WINDOW}
  File "${STAGE}\Quennow.exe"
  CreateShortcut "$SMPROGRAMS\Quennow.lnk" "$INSTDIR\Quennow.exe"
  ; 发送到 is each user's own folder: the one of the user who installs.
  SetShellVarContext current
  CreateShortcut "$SENDTO\Quennow.lnk" "$INSTDIR\Quennow.exe"
  SetShellVarContext all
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

; The name fits the components list without a scroll bar; what it does is
; in the description beside the list.
Section "把 quennow-cli 加入 PATH" SecPath
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $1 $0
  ${If} $1 > ${PATH_ROOM}
    DetailPrint "PATH 太长，未加入；请按 说明.txt 手动加入 $INSTDIR"
    Return
  ${EndIf}
  ; Added as one more ";"-separated entry, unless it is there already (a
  ; second install): then there is nothing to take away later either.
  ${WordAdd} "$0" ";" "+$INSTDIR" $1
  ${If} $1 != $0
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$1"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
!if ${WITH_WINDOW}
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Quennow 的窗口、命令行 quennow-cli 和说明。"
!else
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "命令行 quennow-cli 和说明。"
!endif
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "在命令提示符中直接输入 quennow-cli，不必写出它所在的文件夹。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Only what the installer put there: files the user added to the folder, and
; the folder with them, stay.
Section "Uninstall"
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    ReadRegStr $1 HKLM "${ENVIRONMENT_KEY}" "Path"
    StrLen $2 $1
    ${If} $2 <= ${PATH_ROOM}
      ${un.WordAdd} "$1" ";" "-$INSTDIR" $1
      WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$1"
      SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
  ${EndIf}
!if ${WITH_WINDOW}
  SetShellVarContext current
  Delete "$SENDTO\Quennow.lnk"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Quennow.lnk"
  Delete "$INSTDIR\Quennow.exe"
!endif
  Delete "$INSTDIR\quennow-cli.exe"
  Delete "$INSTDIR\说明.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
