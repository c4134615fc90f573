// The web back end's calls into the page, as an emscripten library (linked with --js-library):
// each function here is declared in library.h, and one the C++ calls that is missing here fails
// the link. Texts come as UTF-8, the page's functions are those of `Zv` (page/interface.js).
mergeInto(LibraryManager.library, {
  // `count` UTF-8 texts from an array of pointers.
  $zvTexts: function(array, count) {
    return Array.from({length: count}, (_, i) => UTF8ToString(HEAPU32[(array >> 2) + i]));
  },
  // `count` ints from `at`.
  $zvInts: function(at, count) {
    return Array.from(HEAP32.subarray(at >> 2, (at >> 2) + count));
  },

  // ---- the message loop and the screen ----

  // void JsNextEvent(TPageEvent* out): waits, the page running on, for its next report.
  JsNextEvent__sig: 'vi',
  JsNextEvent__deps: ['$Asyncify'],
  JsNextEvent: function(out) {
    return Asyncify.handleAsync(async () => { HEAP32.set(await Zv.next(), out >> 2); });
  },
  // int JsTakeEvent(TPageEvent* out): the next report if one is queued (1), else 0, at once.
  JsTakeEvent__sig: 'ii',
  JsTakeEvent: function(out) {
    const report = Zv.take();
    if (report) HEAP32.set(report, out >> 2);
    return report ? 1 : 0;
  },
  // void JsScreenSize(int* size)
  JsScreenSize__sig: 'vi',
  JsScreenSize: function(size) { HEAP32.set(Zv.screenSize(), size >> 2); },
  // int JsPictureArrived(const unsigned char* data, int size)
  JsPictureArrived__sig: 'iii',
  JsPictureArrived: function(data, size) {
    return Zv.pictureArrived(data, size, () => HEAPU8) ? 1 : 0;
  },
  // void JsPictureSize(const unsigned char* data, int size, int* dimensions)
  JsPictureSize__sig: 'viii',
  JsPictureSize: function(data, size, dimensions) { HEAP32.set(Zv.pictureSize(data), dimensions >> 2); },
  // void JsTakePicture(const unsigned char* data, int size, unsigned char* rgba)
  JsTakePicture__sig: 'viii',
  JsTakePicture: function(data, size, rgba) { HEAPU8.set(Zv.takePicture(data), rgba); },

  // ---- text ----

  // int JsLineHeight(const char* fontName, int height, int style)
  JsLineHeight__sig: 'iiii',
  JsLineHeight: function(fontName, height, style) { return Zv.fontHeight(UTF8ToString(fontName), height, style); },
  // void JsMessageTextSize(const char* const* lines, int count, int wrapWidth, int* size)
  JsMessageTextSize__sig: 'viiii',
  JsMessageTextSize__deps: ['$zvTexts'],
  JsMessageTextSize: function(lines, count, wrapWidth, size) {
    HEAP32.set(Zv.messageTextSize(zvTexts(lines, count), wrapWidth), size >> 2);
  },
  // void JsMessageButtonSize(const char* caption, int* size)
  JsMessageButtonSize__sig: 'vii',
  JsMessageButtonSize: function(caption, size) { HEAP32.set(Zv.messageButtonSize(UTF8ToString(caption)), size >> 2); },

  // ---- the modal dialog ----

  // void JsSetFormKeys(const int* keys, int count)
  JsSetFormKeys__sig: 'vii',
  JsSetFormKeys__deps: ['$zvInts'],
  JsSetFormKeys: function(keys, count) { Zv.setFormKeys(zvInts(keys, count)); },

  // void JsOpenDialog(const char* title, const char* language, const char* const* lines,
  //                   int lineCount, int wrapWidth, const int* textBox, int clientWidth, int clientHeight,
  //                   const char* const* captions, const int* buttonBoxes, int buttonCount)
  JsOpenDialog__sig: 'viiiiiiiiiii',
  JsOpenDialog__deps: ['$zvTexts', '$zvInts'],
  JsOpenDialog: function(title, language, lines, lineCount, wrapWidth, textBox, clientWidth, clientHeight, captions, buttonBoxes,
                         buttonCount) {
    Zv.openDialog({
      title: UTF8ToString(title), language: UTF8ToString(language), lines: zvTexts(lines, lineCount), wrap: wrapWidth, text: zvInts(textBox, 4),
      client: [clientWidth, clientHeight],
      buttons: zvTexts(captions, buttonCount).map((caption, i) => [caption, ...zvInts(buttonBoxes + 20 * i, 5)]),
    });
  },
  // void JsDialogFocus(int index, int defaultIndex)
  JsDialogFocus__sig: 'vii',
  JsDialogFocus: function(index, defaultIndex) { Zv.dialogFocus(index, defaultIndex); },
  // void JsCloseDialog()
  JsCloseDialog__sig: 'v',
  JsCloseDialog: function() { Zv.closeDialog(); },

  // ---- the elements ----

  // int JsCreateForm(), JsCreateButton(), JsCreateStrip(), JsCreateMenuItem(), JsCreateMenuBar()
  JsCreateForm__sig: 'i',
  JsCreateForm: function() { return Zv.createForm(); },
  JsCreateButton__sig: 'i',
  JsCreateButton: function() { return Zv.createButton(); },
  JsCreateStrip__sig: 'i',
  JsCreateStrip: function() { return Zv.createStrip(); },
  JsCreateMenuItem__sig: 'i',
  JsCreateMenuItem: function() { return Zv.createMenuItem(); },
  JsCreateMenuBar__sig: 'i',
  JsCreateMenuBar: function() { return Zv.createMenuBar(); },
  // void JsDestroy(int id)
  JsDestroy__sig: 'vi',
  JsDestroy: function(id) { Zv.destroy(id); },
  // void JsSetParent(int id, int form)
  JsSetParent__sig: 'vii',
  JsSetParent: function(id, form) { Zv.setParent(id, form); },
  // void JsSetBounds(int id, int x, int y, int width, int height)
  JsSetBounds__sig: 'viiiii',
  JsSetBounds: function(id, x, y, width, height) { Zv.setBounds(id, x, y, width, height); },
  // void JsSetVisible(int id, int visible)
  JsSetVisible__sig: 'vii',
  JsSetVisible: function(id, visible) { Zv.setVisible(id, !!visible); },
  // void JsSetText(int id, const char* text)
  JsSetText__sig: 'vii',
  JsSetText: function(id, text) { Zv.setText(id, UTF8ToString(text)); },
  // void JsSetFont(int id, const char* fontName, int height, int style)
  JsSetFont__sig: 'viiii',
  JsSetFont: function(id, fontName, height, style) { Zv.setFont(id, UTF8ToString(fontName), height, style); },
  // void JsSetDefault(int id, int isDefault)
  JsSetDefault__sig: 'vii',
  JsSetDefault: function(id, isDefault) { Zv.setDefault(id, !!isDefault); },
  // void JsFocus(int id)
  JsFocus__sig: 'vi',
  JsFocus: function(id) { Zv.setFocus(id); },
  // int JsHasFocus(int id)
  JsHasFocus__sig: 'ii',
  JsHasFocus: function(id) { return Zv.hasFocus(id) ? 1 : 0; },
  // int JsActive(int id)
  JsActive__sig: 'ii',
  JsActive: function(id) { return Zv.active(id) ? 1 : 0; },
  // void JsSetClientSize(int id, int width, int height)
  JsSetClientSize__sig: 'viii',
  JsSetClientSize: function(id, width, height) { Zv.setClientSize(id, width, height); },
  // void JsSetFrame(int id, int minimize)
  JsSetFrame__sig: 'vii',
  JsSetFrame: function(id, minimize) { Zv.setFrame(id, !!minimize); },
  // void JsSetMenu(int id, int bar)
  JsSetMenu__sig: 'vii',
  JsSetMenu: function(id, bar) { Zv.setMenu(id, bar); },
  // void JsCloseForm(int id)
  JsCloseForm__sig: 'vi',
  JsCloseForm: function(id) { Zv.closeForm(id); },
  // int JsIconPixels(int id)
  JsIconPixels__sig: 'ii',
  JsIconPixels: function(id) { return Zv.iconPixels(id); },
  // void JsSetIcon(int id, int size, const unsigned char* rgba)
  JsSetIcon__sig: 'viii',
  JsSetIcon: function(id, size, rgba) { Zv.setIcon(id, size, HEAPU8.slice(rgba, rgba + size * size * 4)); },
  // void JsMenuCaption(int id, const char* caption)
  JsMenuCaption__sig: 'vii',
  JsMenuCaption: function(id, caption) { Zv.menuCaption(id, UTF8ToString(caption)); },
  // void JsMenuAdd(int holder, int item)
  JsMenuAdd__sig: 'vii',
  JsMenuAdd: function(holder, item) { Zv.menuAdd(holder, item); },

  // ---- the canvas ----

  // double JsBeginPaint(int id): the device pixels to a CSS pixel of the element's canvas.
  JsBeginPaint__sig: 'di',
  JsBeginPaint: function(id) { return Zv.beginPaint(id); },
  // void JsEndPaint()
  JsEndPaint__sig: 'v',
  JsEndPaint: function() { Zv.endPaint(); },
  // void JsFill(int l, int t, int r, int b, int rgb)
  JsFill__sig: 'viiiii',
  JsFill: function(l, t, r, b, rgb) { Zv.fill(l, t, r, b, rgb); },
  // void JsLine(int x1, int y1, int x2, int y2, int rgb)
  JsLine__sig: 'viiiii',
  JsLine: function(x1, y1, x2, y2, rgb) { Zv.line(x1, y1, x2, y2, rgb); },
  // void JsBitmap(int x, int y, int width, int height, const unsigned char* rgba)
  JsBitmap__sig: 'viiiii',
  JsBitmap: function(x, y, width, height, rgba) {
    Zv.bitmap(x, y, width, height, new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4));
  },
  // void JsClip(int l, int t, int r, int b)
  JsClip__sig: 'viiii',
  JsClip: function(l, t, r, b) { Zv.clip(l, t, r, b); },
  // void JsUnclip()
  JsUnclip__sig: 'v',
  JsUnclip: function() { Zv.unclip(); },
});
