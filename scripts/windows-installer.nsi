; The Windows program's installer (makensis): for every user (into the 32-bit Program Files folder,
; the Start menu of all users, the entry under HKLM) or for the current user only, without
; administrator rights (into the user's own programs folder, Start menu and entry under HKCU), as
; the first page or /AllUsers or /CurrentUser chooses (every user by default, where the rights
; allow); a Start-menu shortcut and an entry in the list of installed programs; /S installs
; silently, and the uninstaller takes away every file, the shortcut and the entry. It speaks
; English or Russian, whichever is the user's language in Windows (English for any other).
; makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0.1 -DVERSION_DOTTED=1.0.0.1 -DSTAGE=<folder with the files>
;   -DICON=<icon.ico> -DOUTFILE=<setup.exe>
Unicode true
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "Zorvanka"
!define PUBLISHER "The Zorvanka developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvanka"

; For every user or for one (NSIS's MultiUser): run with the highest rights the user has (an
; administrator is asked to elevate, any other user runs as they are, and may then install for
; themselves only); /AllUsers and /CurrentUser choose without the page. The folder of an earlier
; installation is kept, and so is its mode for the uninstaller (the entry's InstallLocation under
; HKLM, else under HKCU).
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!include FileFunc.nsh
!include LogicLib.nsh
!include MultiUser.nsh
!include MUI2.nsh
; The source is published beside the downloads, under this name: the installer says so, in words
; that stay true wherever the files are copied to.
!define SOURCE_ARCHIVE "zorvanka-${VERSION}.tar.xz"

Name "${PRODUCT}"
Caption "$(Caption)"
OutFile "${OUTFILE}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The folder: MultiUser's, by the mode. A 32-bit installer's $PROGRAMFILES is the 32-bit Program
; Files folder on 64-bit Windows too; the current user's is their own programs folder
; (FOLDERID_UserProgramFiles, %LOCALAPPDATA%\Programs).
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText " "

; The version block's numbers take four parts (VERSION_DOTTED: 1.1 as 1.1.0.0); its texts the version as it is.
VIProductVersion "${VERSION_DOTTED}"
VIFileVersion "${VERSION_DOTTED}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU GPL version 2 or later"

; For whom (shown only to a user who may install for everyone), the folder and the progress, each
; with its heading; the folder page says whose source is where.
!insertmacro MULTIUSER_PAGE_INSTALLMODE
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

; The mode sets the shell folders ($SMPROGRAMS: every user's Start menu or the user's own) and
; SHCTX (HKLM or HKCU) for the entry.
Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  !insertmacro Files Install
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zorvanka.exe" "" "$INSTDIR\zorvanka.exe" 0

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zorvanka.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; The uninstaller told the mode it was installed in ($MultiUser.InstallMode: AllUsers or CurrentUser).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  ; The about and help links lead to the installed read-me, which tells how to play, the licence
  ; and where the source is: a file that is there as long as the entry is, wherever the installer
  ; came from (an address on the network could move; the program itself knows none).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "$INSTDIR\README.txt"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\README.txt"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Readme" "$INSTDIR\README.txt"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Comments" "$(Comments)"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !insertmacro Files Remove
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; only if empty: files the user put there stay
  ; The user's own programs folder, which the installer made where there was none, goes too when
  ; nothing else is in it.
  ${If} $MultiUser.InstallMode == "CurrentUser"
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; The uninstaller runs from a copy of itself in the temporary folder, which it cannot take away
  ; while it runs: the copy and its folder go at the next start of Windows.
  Delete /REBOOTOK "$EXEPATH"
  RMDir /REBOOTOK "$EXEDIR"
SectionEnd
