"""Plants faults by hand into a scratch copy of this commit, one at a time, and runs the test a
developer would expect to catch each: prints which fault, which test, whether it failed, in how
many seconds, and the first line of what it said. Not part of CI (it takes many minutes).
    /usr/bin/python3 scripts/plant-faults.py [NAME...]   (default: every fault below)"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# How each back end's build is made in the copy, where its tests run and how many at once (as
# make test, make test-windows and make test-web run them).
JOBS = str(os.cpu_count() or 2)
BUILDS = {
    'qt': (['sh', '-c', 'cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && cmake --build build -j8'], 'build',
           JOBS),
    'windows': (['make', 'windows-dist'], 'build-windows', '1'),
    'web': (['sh', '-c', 'make web && scripts/setup-npm.sh'], 'build-web', JOBS),
}
# The kinds whose check is a whole make target run in the copy, not a CTest entry: a release (made
# from a commit, so the fault is committed in the copy, then taken back) checks itself whole, and
# make fuzz fails where the fuzzer does not reach the decoder.
TARGETS = {'release': ['make', 'release'], 'fuzz': ['make', 'fuzz']}
# name, back end, file, the text it holds, what the fault makes of it, the tests (ctest -R).
FAULTS = [
    ('GDI leak in the paint handler', 'windows', 'backends/win32/peers.cpp',
     'GdiCanvas canvas(BeginPaint(window, &area));',
     'GdiCanvas canvas(BeginPaint(window, &area)); CreateSolidBrush(RGB(1, 2, 3));', '^wine_gui_objects$'),
    ('the win dialog\'s font never deleted', 'windows', 'backends/win32/dialog.cpp',
     '  DestroyWindow(state.window);\n  DeleteObject(state.font);\n', '  DestroyWindow(state.window);\n',
     '^wine_gui_objects$'),
    ('the win dialog hidden, not destroyed', 'windows', 'backends/win32/dialog.cpp',
     'DestroyWindow(state.window);', 'ShowWindow(state.window, SW_HIDE);', '^wine_gui_objects$'),
    ('zip entries a day after the changelog', 'windows', 'scripts/windows-dist.sh',
     'find "$out/dist" -exec touch -h -d "@$SOURCE_DATE_EPOCH"',
     'find "$out/dist" -exec touch -h -d "@$((SOURCE_DATE_EPOCH + 86400))"', '^windows_downloads$'),
    ('build path left in the binary', 'qt', 'CMakeLists.txt',
     'set(ZORVANKA_PREFIX_MAP "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")', 'set(ZORVANKA_PREFIX_MAP "")', '^install$'),
    ('WM_CLASS "zorvanka", "Zorvanka"', 'qt', 'backends/qt/backend.cpp',
     'setApplicationName(QStringLiteral("zorvanka"))', 'setApplicationName(QStringLiteral("Zorvanka"))', '^real_window$'),
    ('desktop entry without LogicGame', 'qt', 'desktop/org.zorvanka.Zorvanka.desktop',
     'Categories=Game;LogicGame;', 'Categories=Game;', '^install$'),
    ('start-up thread not joined', 'qt', 'backends/qt/backend.cpp',
     'const std::future<void> fonts = LoadFontConfiguration();',
     'static std::future<void> fonts; fonts = LoadFontConfiguration();', '^test_startup$',
     ('    fonts.wait();\n', '')),
    ('every picture decoded when set', 'qt', 'toolkit/controls.cpp',
     '  state_ = State::Pending;\n  Invalidate();', '  state_ = State::Pending;\n  (void)Bitmap();\n  Invalidate();',
     '^test_window$'),
    ('every view paints the first picture', 'qt', 'toolkit/controls.cpp',
     'if (const TRgbImage* picture = Painted()) canvas.DrawBitmap',
     'static const TRgbImage* first = Painted(); if (const TRgbImage* picture = first) canvas.DrawBitmap',
     '^test_soak$'),
    ('the dialog in the general font', 'qt', 'backends/qt/fonts.cpp',
     'return QApplication::font("QMessageBoxLabel");', 'return QApplication::font();', '^test_dialog$'),
    ('the close box answers No', 'qt', 'backends/qt/dialog.cpp',
     'void reject() override { done(mrCancel); }', 'void reject() override { done(mrNo); }', '^test_moves$'),
    ('the filter half a pixel off', 'qt', 'toolkit/graphics.cpp',
     'const double centre = (i + 0.5) * scale - 0.5;', 'const double centre = i * scale;', '^(test_toolkit|scales)$'),
    ('the filter\'s weights not normalised', 'qt', 'toolkit/graphics.cpp',
     'weights[static_cast<std::size_t>(j - from)] / sum', 'weights[static_cast<std::size_t>(j - from)] / (sum + 0.1)',
     '^(test_toolkit|scales)$'),
    ('the dialog\'s Tab always to its first button', 'qt', 'backends/qt/dialog.cpp',
     'buttons_[static_cast<std::size_t>(action.Value)]->setFocus(Qt::TabFocusReason);',
     'buttons_.front()->setFocus(Qt::TabFocusReason);', '^wayland$'),
    ('the dialog\'s focus on its last button', 'qt', 'backends/qt/dialog.cpp',
     'buttons_.front()->setFocus();', 'buttons_.back()->setFocus();', '^wayland$'),
    ('the board painted nothing', 'qt', 'backends/qt/peers.cpp', '  form_.Paint(canvas);', '  (void)canvas;', '^wayland$'),
    ('the stand-in family built with no once', 'qt', 'backends/qt/fonts.cpp',
     '  static const QString family = [] {', '  static QString family;\n  static bool made = false;\n  if (made) return family;\n  family = [] {',
     '^test_startup$', ('return families.value(0, QStringLiteral("Sans Serif"));\n  }();', 'return families.value(0, QStringLiteral("Sans Serif"));\n  }();\n  made = true;')),
    ('leftovers.py passes whatever is left', 'qt', 'scripts/leftovers.py', 'sys.exit(1 if left else 0)', 'sys.exit(0)',
     '^leftovers$'),
    ('the sessions\' process finder finds nothing', 'qt', 'tests/x11/xsession.py', '        if any(item.startswith(marker)',
     '        if False and any(item.startswith(marker)', '^leftovers$'),
    ('Space presses no button on a form', 'qt', 'toolkit/forms.cpp',
     '    case TKey::Return:\n    case TKey::Space:\n      if (auto* button', '    case TKey::Return:\n      if (auto* button',
     '^(test_toolkit|headless)$'),
    ('the dialog\'s default button stays on its first', 'qt', 'toolkit/dialogs.cpp',
     'return focused >= 0 && focused < n ? focused : (n ? 0 : -1);', 'return n ? 0 : -1;', '^(test_toolkit|headless)$'),
    ('"&&" taken for an access key', 'qt', 'toolkit/controls.cpp',
     "if (caption[i] != '&' && parsed.AccessKey < 0)", 'if (parsed.AccessKey < 0)', '^(test_toolkit|headless)$'),
    ('the focus not given back at activation', 'qt', 'toolkit/forms.cpp',
     'if (Controls(i) == back && back->CanFocus()) return back->Peer()->SetFocus(TFocusReason::Other);',
     'if (Controls(i) == back && back->CanFocus()) return;', '^(test_toolkit|headless)$'),
    ('the X11 icon name set without an X connection', 'qt', 'backends/qt/x11.cpp',
     '  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;\n', '', '^offscreen$',
     ('if (!x11 || !x11->connection() || !window->windowHandle()) return;', 'if (!x11 || !window->windowHandle()) return;')),
    ('the service worker takes over at once', 'web', 'backends/web/site/sw.js',
     "self.addEventListener('install', (e) => {\n", "self.addEventListener('install', (e) => {\n  self.skipWaiting();\n",
     '^web_site_'),
    ('old builds\' caches kept', 'web', 'backends/web/site/sw.js',
     '.filter((key) => key.startsWith(cachePrefix) && !needed.has(key))', '.filter(() => false)', '^web_site_'),
    ('the deal from local time, not UTC', 'web', 'runtime/clock_posix.cpp',
     'gmtime_r(&seconds, &utc);', 'localtime_r(&seconds, &utc);', '^web_'),
    ('"Start again" does nothing', 'web', 'backends/web/page/ending.js',
     "again.addEventListener('click', () => location.reload());", "again.addEventListener('click', () => {});", '^web_'),
    ('a new ratio watched for once only', 'web', 'backends/web/page/paint.js',
     '    fit();\n    watchRatio();\n', '    fit();\n', '^web_page_(chromium|firefox)$'),
    ('the canvases painted again at the first new ratio only', 'web', 'backends/web/page/fit.js',
     '  if (ratio() !== fittedRatio) {\n', '  if (ratio() !== fittedRatio && !fit.done) {\n    fit.done = true;\n',
     '^web_page_(chromium|firefox)$'),
    ('a tile\'s shared edge counted as its own on a touch screen', 'web', 'backends/web/page/fit.js',
     'if (!zvTouchScreen.matches) return buttons.map', 'if (true) return buttons.map', '^web_page_(chromium|firefox)$'),
    ('the dialog\'s buttons closer than a finger', 'web', 'backends/web/page/fit.js',
     '  if (zvTouchScreen.matches) {\n    const lefts', '  if (false) {\n    const lefts', '^web_page_(chromium|firefox)$'),
    ('the touch screen\'s gap between the frame boxes with a mouse too', 'web', 'backends/web/page.css',
     '@media (pointer: coarse) {\n', '.zv-boxes { gap: 9px; }\n@media (pointer: coarse) {\n', '^web_fit$'),
    ('the window at the top of a touch screen', 'web', 'backends/web/page.css',
     '    align-items: safe center; }', '  }', '^web_(fit|page_chromium|page_firefox)$'),
    ('the fit kept with the scroll bar it took away', 'web', 'backends/web/frame.js',
     'if (pass === 1 || zvViewport()[0] === across)', 'if (pass === 0 || zvViewport()[0] === across)',
     '^web_page_firefox$'),
    ('tiles without faces in a contrast theme', 'web', 'backends/web/page.css',
     '  .zv-box, .zv-button, .zv-button:active { background: ButtonFace;', '  .zv-box, .zv-button, .zv-button:active {',
     '^web_page_(chromium|firefox)$'),
    ('the strip in its own colours in a contrast theme', 'web', 'backends/web/page/paint.js',
     '  if (!system || !contrastTheme.matches) return', '  if (true) return', '^web_page_(chromium|firefox)$'),
    ('a test program\'s death after its passes taken for its counts', 'qt', 'tests/counted.py',
     '    if code != 0:', '    if code > 0:', '^counted$'),
    ('the X11 forms destroyed after Qt has gone', 'qt', 'backends/qt/backend.cpp',
     '      qtLeft = true;\n', '', '^real_window$'),
    ('an end signal closes the win dialog alone', 'qt', 'backends/qt/backend.cpp',
     '    QMetaObject::invokeMethod(qApp, &CloseWindows, Qt::QueuedConnection);\n', '', '^(real_window|wayland)$'),
    ('the ICCCM icon name never set', 'qt', 'backends/qt/peers.cpp',
     '  SetX11IconName(Widget(), name);\n', '', '^real_window$'),
    ('a shared link not kept for play offline', 'web', 'backends/web/site/sw.js',
     "(url.search && request.mode !== 'navigate')", 'url.search', '^web_site_'),
    ('a page\'s files from its worker\'s build, not its own', 'web', 'backends/web/site/sw.js',
     '  const its = record ? (await record.json()).cache : cacheName;', '  const its = cacheName;', '^web_site_'),
    ('the window not fitted again when the pointer alone changes', 'web', 'backends/web/page/fit.js',
     "zvTouchScreen.addEventListener('change', fit);\n", '', '^web_page_chromium$'),
    ('the old scheme\'s colours kept under forced colours', 'web', 'backends/web/page/paint.js',
     "[contrastTheme, matchMedia('(prefers-color-scheme: dark)')]", '[contrastTheme]', '^web_page_chromium$'),
    ('the picture not drawn in the tiles\' rounded corners', 'web', 'backends/web/peers.cpp',
     'constexpr int kButtonCorner = 2;', 'constexpr int kButtonCorner = 1;', '^web_page_(chromium|firefox)$'),
    ('the tiles rounded wider than the picture under their corners', 'web', 'backends/web/page.css',
     'border: 1px solid #ababab; border-radius: 2px;', 'border: 1px solid #ababab; border-radius: 3px;',
     '^web_page_(chromium|firefox)$'),
    ('the program never started (the window font\'s wait never ends)', 'web', 'backends/web/page/start.js',
     "    zvWindowFont.then(() => removeRunDependency('window-font'));", '    zvWindowFont.then(() => null);',
     '^web_page_'),
    ('the message loop polls and never lets the page run', 'web', 'backends/web/backend.cpp',
     '  if (!JsTakeEvent(&event)) {\n    PaintPending();\n    JsNextEvent(&event);\n  }',
     '  while (!JsTakeEvent(&event)) PaintPending();', '^web_page_'),
    ('the web harness waits out every test of a page that never shows its board', 'web', 'tests/web/test_page.py',
     "        if not self.progress['board shown']:\n", '        if False:\n', '^web_page_chromium$'),
    ('the web harness asks again of a browser that stopped answering', 'web', 'tests/web/browser.py',
     '        if engine.stuck:\n            raise BrowserError(engine.stuck)\n', '', '^web_page_chromium$'),
    ('the headless click takes a tile\'s right edge as its own', 'qt', 'toolkit/drawn.cpp',
     'return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }',
     'return x >= r.Left && x <= r.Right && y >= r.Top && y < r.Bottom; }', '^headless$'),
    ('the headless click reaches the lowest control, not the topmost', 'qt', 'toolkit/drawn.cpp',
     'for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {',
     'for (auto it = window->children.begin(); it != window->children.end(); ++it) {', '^headless$'),
    ('the headless dialog button takes the row below it', 'qt', 'toolkit/drawn.cpp',
     'return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }',
     'return x >= r.Left && x < r.Right && y >= r.Top && y <= r.Bottom; }', '^headless$'),
    ('the win dialog deaf to its access keys with Alt (WM_SYSKEYDOWN)', 'windows', 'backends/win32/dialog.cpp',
     'if (!running || (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)) return false;',
     'if (!running || message.message != WM_KEYDOWN) return false;', '^wine_real_window$'),
    ('the manifest for an "i386" architecture, which Windows refuses', 'windows', 'resources/zorvanka.manifest',
     'processorArchitecture="x86"', 'processorArchitecture="i386"', '^windows_exe$'),
    ('the installer asks every user for administrator rights', 'windows', 'scripts/windows-installer.nsi',
     '!include MultiUser.nsh\n', '!include MultiUser.nsh\nRequestExecutionLevel admin\n', '^windows_setup_manifest$'),
    ('the installer\'s version numbers as the changelog has them (1.1 refused)', 'windows',
     'scripts/windows-installer.nsi', 'VIProductVersion "${VERSION_DOTTED}"\nVIFileVersion "${VERSION_DOTTED}"',
     'VIProductVersion "${VERSION}"\nVIFileVersion "${VERSION}"', '^windows_dist_version$'),
    ('the manifest\'s version as the changelog has it (1.1, not 1.1.0.0)', 'qt', 'resources/zorvanka.manifest',
     'version="@ZORVANKA_VERSION_DOTTED@"', 'version="@ZORVANKA_VERSION@"', '^version$'),
    ('the package\'s X11 test takes death by SIGTERM for an end', 'qt', 'debian/tests/x11',
     '[ $status -eq 0 ] ||', '[ $status -eq 0 ] || [ $status -eq 143 ] ||', '^package_tests$'),
    ('the package built without running its tests', 'qt', 'scripts/build-deb.sh',
     'DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}"', 'DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)} nocheck"',
     '^package$'),
    ('the notices keep each part\'s first copyright holder only', 'web', 'scripts/notices.py',
     "'\\n '.join(para.get('Copyright', '').strip().splitlines())",
     "'\\n '.join(para.get('Copyright', '').strip().splitlines()[:1])", '^(web|site)_notices$'),
    ('libjpeg-turbo\'s notice without README.ijg, the IJG licence', 'windows', 'scripts/notices.py',
     "for name in ('LICENSE.md', 'README.ijg'):", "for name in ('LICENSE.md',):", '^windows_notices$'),
    ('the SBOM gives the .deb its upstream version', 'release', 'scripts/sbom.py',
     "'versionInfo': version if ident == 'deb' else up", "'versionInfo': up", 'make release'),
    ('the fuzzer linked with Debian\'s uninstrumented libjpeg', 'fuzz', 'fuzz/CMakeLists.txt',
     'include(${ROOT}/cmake/libjpeg-source.cmake)', 'find_package(JPEG REQUIRED)', 'make fuzz'),
    ('the main window never shown', 'qt', 'toolkit/forms.cpp', '    mainForm_->Show();\n', '', '^(real_window|wayland)$'),
    ('Qt\'s plugin paths emptied on Wayland too (no shell integration loads)', 'qt', 'backends/qt/backend.cpp',
     '    if (QGuiApplication::platformName() == QLatin1String("xcb")) QCoreApplication::setLibraryPaths({});',
     '    QCoreApplication::setLibraryPaths({});', '^wayland$'),
    ('a headless click answered only once its handler has run', 'qt', 'backends/headless/driver.cpp',
     '    Reply("ok");\n    return Click(*active, x, y);', '    Click(*active, x, y);\n    return Reply("ok");', '^headless$'),
    ('make uninstall leaves the folders make install made', 'qt', 'scripts/install.sh',
     '[ ! -d "${DESTDIR:-}$dir" ] || rmdir', '[ -d "${DESTDIR:-}$dir" ] || rmdir', '^install$'),
    ('the zip\'s read-me without Shift+Tab', 'qt', 'scripts/windows-readme.txt',
     'Keys: Tab and Shift+Tab move', 'Keys: Tab moves', '^docs$'),
    ('the table of targets without make tsan', 'qt', 'README.md',
     '| `make tsan` |', '| `make tsan-only` |', '^docs$'),
    ('the main window never shown, under Wine', 'windows', 'toolkit/forms.cpp', '    mainForm_->Show();\n', '',
     '^wine_real_window$'),
    ('the canvas\' table of blocks made a vector of bytes (a call a byte to free it)', 'web', 'backends/web/peers.cpp',
     '  std::unique_ptr<bool[]> done_;', '  std::vector<unsigned char> done_;', '^web_module$',
     ('done_(std::make_unique<bool[]>(static_cast<std::size_t>(across_) * static_cast<std::size_t>((height + kBlock - 1) / kBlock))) {',
      'done_(static_cast<std::size_t>(across_) * static_cast<std::size_t>((height + kBlock - 1) / kBlock)) {')),
    ('the page\'s check of the browser\'s decoder passes whatever it decodes', 'web', 'backends/web/page/pictures.js',
     'digest(d.rgba) === ZV_PROBE.rgba', 'digest(d.rgba) !== ""', '^web_(page|site)_(chromium|firefox|webkit)$'),
    ('the page\'s own decoder with the fast inverse DCT', 'web', 'backends/web/decoder.c',
     'cinfo.dct_method = JDCT_ISLOW;', 'cinfo.dct_method = JDCT_IFAST;', '^web_page_(chromium|firefox|webkit)$'),
    ('the page\'s own decoder papering over damaged data', 'web', 'backends/web/decoder.c',
     '  if (level < 0) Fail(cinfo);', '  (void)level;', '^web_module$'),
    ('the win dialog\'s focus not given back when it is activated again', 'windows', 'backends/win32/dialog.cpp',
     '      if (LOWORD(w) != WA_INACTIVE) PostMessageW(window, WM_APP, 0, 0);\n      return FALSE;',
     '      return TRUE;\n    case WM_SETFOCUS:\n      return TRUE;', '^wine_real_window$'),
    ('the Windows frame left where it runs off the screen', 'windows', 'backends/win32/peers.cpp',
     'if (GetMonitorInfoW(MonitorFromPoint', 'if (false && GetMonitorInfoW(MonitorFromPoint', '^wine_real_window$'),
    ('the strip unnamed', 'qt', 'toolkit/controls.cpp',
     'void TToolBar::CaptionChanged() { Peer()->SetName(Caption()); }', 'void TToolBar::CaptionChanged() {}',
     '^accessibility$'),
    ('a faint focus frame left alone in a dark palette', 'qt', 'backends/qt/peers.cpp',
     'return Contrast(frame, palette.color(QPalette::Button)) < 3.0;',
     'return Contrast(frame, palette.color(QPalette::Button)) < 0.0;', '^accessibility$'),
    ('the dotted focus mark added to Fusion\'s own in the light palette too', 'qt', 'backends/qt/peers.cpp',
     'return Contrast(frame, palette.color(QPalette::Button)) < 3.0;',
     'return Contrast(frame, palette.color(QPalette::Button)) < 30.0;', '^accessibility$'),
    ('the X11 frame left where it runs off the screen', 'qt', 'backends/qt/peers.cpp',
     '  if (kept == corner_) return;', '  return;', '^real_window$'),
    ('Enter in the dialog ignored while no button has the focus', 'qt', 'toolkit/dialogs.cpp',
     '      return {TDialogAction::Answer, buttons_[static_cast<std::size_t>(DefaultButton(focused))].Result};',
     '      if (!onButton) return {};\n      return {TDialogAction::Answer, buttons_[static_cast<std::size_t>(focused)].Result};',
     '^test_(portable|toolkit)$'),
    ('the markup\'s frame painted at its designed size, not fitted to the screen', 'web', 'backends/web/frame.js',
     '  return {...sizes, scale: zvFitWindow(frame, width, height, side)};',
     '  return {...sizes, scale: 1};', '^web_loading$'),
    ('the site\'s licences left out of its folder', 'web', 'backends/web/make_site.py',
     '                 LICENCES: licences, MANIFEST', '                 MANIFEST', '^(site_notices|web_site_chromium)$'),
    ('the window font cut without the game\'s texts', 'web', 'backends/web/window_font.py',
     "        drawn |= {c for c in literal_bytes(literal).decode('cp1251') if c >= ' '}", '        pass',
     '^web_page_chromium$'),
    # The drawn controls and the toolkit's record of the focus.
    ('a hidden drawn control leaves its place unpainted', 'qt', 'toolkit/drawn.cpp',
     "  if (!v) Damage({0, 0, bounds.Width(), bounds.Height()});  // what it leaves bare is its parent's\n",
     '', '^(test_toolkit|headless)$'),
    ('the drawn menu leaves what it covered unpainted', 'qt', 'toolkit/drawn.cpp',
     '  if (menuMode == MenuMode::Open && menu && menuIndex < static_cast<int>(menu->items.size())) DamageSurface(MenuBox(menuIndex));\n',
     '', '^(test_toolkit|headless)$'),
    ('F10 does not give the keyboard to the drawn bar', 'qt', 'toolkit/drawn.cpp',
     '((key.Key == TKey::F10 && plain) || key.Key == TKey::MenuKey)',
     '(key.Key == TKey::MenuKey)', '^(test_toolkit|headless)$'),
    ('the drawn menu passes keys to the form', 'qt', 'toolkit/drawn.cpp',
     '  if (menuMode != MenuMode::None) return MenuKey(key);\n',
     '  if (menuMode != MenuMode::None) MenuKey(key);\n', '^(test_toolkit|headless)$'),
    ('a drawn button pressed at the mouse press', 'qt', 'toolkit/drawn.cpp',
     '    pressed = button;\n    button->pressed = true;\n',
     '    button->events.Clicked();\n    pressed = button;\n    button->pressed = true;\n', '^(test_toolkit|headless)$'),
    ('no Shown before an early activation', 'qt', 'toolkit/drawn.cpp',
     '  if (active) ReportShown();\n  else {',
     '  if (active) {\n  } else {', '^(test_toolkit|headless)$'),
    ('a drawn caption not cut at its button', 'qt', 'toolkit/drawn.cpp',
     '      on.SetClipRect(child->bounds);\n',
     '      on.SetClipRect({0, 0, 9999, 9999});\n', '^(test_toolkit|headless)$'),
    ('no focus mark on a drawn button', 'qt', 'toolkit/drawn.cpp',
     '  if (!focused) return;\n  // The focus mark',
     '  return;\n  // The focus mark', '^(test_toolkit|headless)$'),
    ('the access key not underlined', 'qt', 'toolkit/drawn.cpp',
     '  canvas.FillRect({left, bottom, left + width, bottom + 1}, color);\n',
     '', '^(test_toolkit|headless)$'),
    ('the dialog answers at a press on one button let go on another', 'qt', 'toolkit/drawn.cpp',
     'if (was >= 0 && was == at)',
     'if (at >= 0)', '^(test_toolkit|headless)$'),
    ('the toolkit forgets the focus when the window system took it first', 'qt', 'toolkit/forms.cpp',
     '    if (TWinControl* focused = ActiveControl()) focusKept_ = focused;\n',
     '    focusKept_ = ActiveControl();\n', '^(test_toolkit|headless)$'),
    ('the toolkit does not note its own focus moves', 'qt', 'toolkit/forms.cpp',
     '      NoteFocus(candidate);\n',
     '', '^(test_toolkit|headless)$'),
    ('the dialog in the state keeps its first focus', 'qt', 'toolkit/drawn.cpp',
     '    LastDialog().Focused = focused_;\n',
     '', '^(test_toolkit|headless)$'),
    ('a word longer than the width never breaks', 'qt', 'toolkit/drawn.cpp',
     'out.push_back(rest.substr(0, atWord ? space : fits));\n      rest = rest.substr(atWord ? space + 1 : fits);',
     'if (!atWord) break;\n      out.push_back(rest.substr(0, space));\n      rest = rest.substr(space + 1);', '^(test_toolkit|headless)$'),
]
# The first line of a failure that says what went wrong.
SAYS = re.compile(r'(AssertionError: .*|FAIL!  : .*|\S+: failed: .*|installed: .*|test_\w+: .*|\w+Error: .*|fuzz: the fuzzer did not.*|build-deb: the package build.s test run.*|release: (?!nothing signed).*|(?<!s: )x11: (?:exit|still|no window).*|the manifest: .*)')


def run(command, cwd, log):
    started = time.monotonic()
    done = subprocess.run(command, cwd=cwd, stdout=log, stderr=subprocess.STDOUT, timeout=1800)
    return done.returncode, time.monotonic() - started


def made(name, copy, target, original, command, what):
    """The row of a fault planted in `target` and checked by a make target (`command`): caught
    where the target fails. A release is made from a commit: the fault is committed, then taken back."""
    committed = command == TARGETS['release']
    author = ['-c', 'user.name=plant-faults', '-c', 'user.email=plant-faults@zorvanka.invalid']
    if committed:
        subprocess.run(['git', '-C', copy, *author, 'commit', '-q', '-a', '-m', f'planted: {name}'], check=True)
    with tempfile.TemporaryFile('w+') as log:
        code, seconds = run(command + [f'JOBS={os.environ.get("JOBS", JOBS)}'], copy, log)
        log.seek(0)
        said = log.read()
    if committed:
        subprocess.run(['git', '-C', copy, 'reset', '-q', '--hard', 'HEAD~1'], check=True)
    with open(target, 'w') as f:
        f.write(original)
    caught = code != 0
    first = next((m.group(1) for m in SAYS.finditer(said)), '') if caught else ''
    print(f'{name} | {what} | {"caught" if caught else "NOT caught"} | {seconds:.0f} s | {first[:160]}', flush=True)
    return name, what, caught, seconds, first


def main(names):
    scratch = tempfile.mkdtemp(prefix='zorvanka-plant-')
    copy = os.path.join(scratch, 'src')
    subprocess.run(['git', '-C', ROOT, 'worktree', 'add', '-q', '--detach', copy, 'HEAD'], check=True)
    # The web tests' tools, as this checkout has them installed (else setup-npm.sh installs them).
    tools = os.path.join(ROOT, 'tools', 'node_modules')
    if os.path.isdir(tools):
        os.symlink(tools, os.path.join(copy, 'tools', 'node_modules'))
    env_run = os.environ.setdefault('ZORVANKA_TEST_RUN', f'plant-{os.getpid()}')
    print(f'scratch copy {copy}, run {env_run}')
    rows = []
    try:
        for name, backend, path, old, new, tests, *more in FAULTS:
            if names and name not in names:
                continue
            target = os.path.join(copy, path)
            with open(target) as f:
                original = f.read()
            planted = original
            for a, b in [(old, new), *more]:
                if planted.count(a) != 1:
                    sys.exit(f'plant-faults: "{name}": {path} does not hold {a!r} once')
                planted = planted.replace(a, b)
            with open(target, 'w') as f:
                f.write(planted)
            if backend in TARGETS:
                rows.append(made(name, copy, target, original, TARGETS[backend], tests))
                continue
            with tempfile.TemporaryFile('w+') as log:
                built, _ = run(BUILDS[backend][0], copy, log)
                if built:
                    log.seek(0)
                    sys.exit(f'plant-faults: "{name}" does not build:\n{log.read()[-3000:]}')
                log.seek(0)
                log.truncate()
                code, seconds = run(['ctest', '--output-on-failure', '-j', BUILDS[backend][2], '-R', tests],
                                    os.path.join(copy, BUILDS[backend][1]), log)
                log.seek(0)
                said = log.read()
            with open(target, 'w') as f:
                f.write(original)
            caught = code != 0
            failed = sorted(set(re.findall(r'\d+ - (\S+) \((?:Failed|Timeout)\)', said)))
            first = next((m.group(1) for m in SAYS.finditer(said)), '') if caught else ''
            rows.append((name, ', '.join(failed) or tests, caught, seconds, first))
            print(f'{name} | {", ".join(failed) or tests} | {"caught" if caught else "NOT caught"} | {seconds:.0f} s | {first[:160]}',
                  flush=True)
    finally:
        subprocess.run(['git', '-C', ROOT, 'worktree', 'remove', '--force', copy], check=False)
        shutil.rmtree(scratch, ignore_errors=True)
    missed = [r[0] for r in rows if not r[2]]
    print(f'{len(rows) - len(missed)} of {len(rows)} caught' + (f'; not caught: {", ".join(missed)}' if missed else ''))


if __name__ == '__main__':
    main(sys.argv[1:])
