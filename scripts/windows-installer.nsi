; The Windows program's installer (makensis): per machine into the 32-bit Program Files folder,
; a Start-menu shortcut and an entry in the list of installed programs; /S installs silently, and
; the uninstaller takes away every file, the shortcut and the entry. It speaks English or Russian,
; whichever is the user's language in Windows (English for any other).
; makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0.1 -DSTAGE=<folder with the files> -DICON=<icon.ico>
;   -DOUTFILE=<setup.exe>
Unicode true
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh

!define PRODUCT "Zorvanka"
!define PUBLISHER "The Zorvanka developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvanka"
; The source is published beside the downloads, under this name: the installer says so, in words
; that stay true wherever the files are copied to.
!define SOURCE_ARCHIVE "zorvanka-${VERSION}.tar.xz"

Name "${PRODUCT}"
Caption "$(Caption)"
OutFile "${OUTFILE}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; A 32-bit installer's $PROGRAMFILES is the 32-bit Program Files folder on 64-bit Windows too.
InstallDir "$PROGRAMFILES\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText " "

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU GPL version 2 or later"

; The same two pages as ever, the folder and the progress, each with its heading; the folder page
; says whose source is where.
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(DirectoryText)"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for every user language the installer lacks.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString Caption ${LANG_ENGLISH} "${PRODUCT} ${VERSION} Setup"
LangString Caption ${LANG_RUSSIAN} "Установка ${PRODUCT} ${VERSION}"
; The folder page's text: NSIS's own, then where the source is.
LangString DirectoryText ${LANG_ENGLISH} "$(^DirText)$\r$\n$\r$\n${PRODUCT} is free software under the GNU General Public License, version 2 or later. Its source is the archive ${SOURCE_ARCHIVE}, published beside this installer."
LangString DirectoryText ${LANG_RUSSIAN} "$(^DirText)$\r$\n$\r$\n${PRODUCT} — свободная программа, распространяемая на условиях GNU General Public License версии 2 или более поздней. Её исходный код — архив ${SOURCE_ARCHIVE}, опубликованный там же, где и эта программа установки."
; The entry's comment in the list of installed programs.
LangString Comments ${LANG_ENGLISH} "The fifteen puzzle over a picture. Its source is the archive ${SOURCE_ARCHIVE}, published beside the installer."
LangString Comments ${LANG_RUSSIAN} "Пятнашки на картинке. Исходный код — архив ${SOURCE_ARCHIVE}, опубликованный там же, где и программа установки."

; The files, the same list for installing and uninstalling.
!macro Files DO
  !insertmacro ${DO} "zorvanka.exe"
  !insertmacro ${DO} "README.txt"
  !insertmacro ${DO} "LICENSE.txt"
  !insertmacro ${DO} "LIBJPEG-TURBO.txt"
  !insertmacro ${DO} "MINGW-W64.txt"
!macroend
!macro Install NAME
  File "${STAGE}\${NAME}"
!macroend
!macro Remove NAME
  Delete "$INSTDIR\${NAME}"
!macroend

Function .onInit
  SetShellVarContext all  ; the Start menu of every user
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  !insertmacro Files Install
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zorvanka.exe" "" "$INSTDIR\zorvanka.exe" 0

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zorvanka.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ; The about and help links lead to the installed read-me, which tells how to play, the licence
  ; and where the source is: a file that is there as long as the entry is, wherever the installer
  ; came from (an address on the network could move; the program itself knows none).
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "$INSTDIR\README.txt"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\README.txt"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Readme" "$INSTDIR\README.txt"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Comments" "$(Comments)"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !insertmacro Files Remove
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; only if empty: files the user put there stay
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The uninstaller runs from a copy of itself in the temporary folder, which it cannot take away
  ; while it runs: the copy and its folder go at the next start of Windows.
  Delete /REBOOTOK "$EXEPATH"
  RMDir /REBOOTOK "$EXEDIR"
SectionEnd
