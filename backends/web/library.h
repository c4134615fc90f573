// The web back end's calls into the page (library.js, an emscripten library): a function declared
// here and missing there fails the link. Every text is UTF-8; an id is the page's number for an
// element (WebElement::Id), 0 for none; rectangles as (l, t) to (r, b) have r and b outside.
#pragma once

#include "backends/web/page_codes.h"

extern "C" {

// ---- the message loop and the screen ----
// Waits for the page's next report (the page goes on running: the module is built with Asyncify,
// and this is one of its ASYNCIFY_IMPORTS).
void JsNextEvent(TPageEvent* out);
// Takes the page's next report into `out` if one is queued (1), else returns 0 at once.
int JsTakeEvent(TPageEvent* out);
// The screen as {width, height} in the window's CSS pixels.
void JsScreenSize(int* size);
// Whether the picture the program carries as the `size` bytes at `data` is decoded: 0 while the
// page still fetches or decodes it (then it has every canvas painted again once it is done), else
// 1 (decoded, or found damaged).
int JsPictureArrived(const unsigned char* data, int size);
// That decoded picture's {width, height}; {0, 0} where it could not be decoded.
void JsPictureSize(const unsigned char* data, int size, int* dimensions);
// Its width x height pixels as R, G, B, A bytes (A 255) into `rgba`; the page keeps no copy.
void JsTakePicture(const unsigned char* data, int size, unsigned char* rgba);
// The `count` keys (PageKey) whose browser action a form's own rules replace, held without Alt or
// Control.
void JsSetFormKeys(const int* keys, int count);

// ---- text ----
// The height of a line in the font `fontName`, `height` pixels (negative: without internal leading),
// with `style` (PageFontStyle bits).
int JsLineHeight(const char* fontName, int height, int style);
// {width, height} of `count` lines in the message font, each wrapped to `wrapWidth` (0: not).
void JsMessageTextSize(const char* const* lines, int count, int wrapWidth, int* size);
// {width, height} of a dialog button captioned `caption` (as shown).
void JsMessageButtonSize(const char* caption, int* size);

// ---- the modal dialog ----
// Shows the dialog titled `title`, modally: its `lineCount` lines in `language` (BCP 47, "": not known) wrapped to `wrapWidth` (0: not)
// in textBox = {left, top, width, height} of a client area clientWidth x clientHeight, and its
// `buttonCount` buttons, captions[i] in buttonBoxes[5 * i .. 5 * i + 3] (as textBox), the place in
// it of its access key's letter at buttonBoxes[5 * i + 4] (-1: none); none has
// the focus until JsDialogFocus.
void JsOpenDialog(const char* title, const char* language, const char* const* lines, int lineCount,
                  int wrapWidth, const int* textBox, int clientWidth, int clientHeight,
                  const char* const* captions, const int* buttonBoxes, int buttonCount);
// Moves the focus to button `index` of the open dialog, and the default button's look to button
// `defaultIndex`.
void JsDialogFocus(int index, int defaultIndex);
void JsCloseDialog();

// ---- the elements ----
// Each makes an element and returns its id.
int JsCreateForm();
int JsCreateButton();
int JsCreateStrip();
int JsCreateMenuItem();
int JsCreateMenuBar();
void JsDestroy(int id);
// Puts control `id` into form `form`'s client area (0: takes it out), on top of those there.
void JsSetParent(int id, int form);
// Control `id` at (x, y) of its form's client area.
void JsSetBounds(int id, int x, int y, int width, int height);
void JsSetVisible(int id, int visible);
// A form's title (and the document's), or a button's caption.
void JsSetText(int id, const char* text);
// `style`: PageFontStyle bits.
void JsSetFont(int id, const char* fontName, int height, int style);
// Button `id` drawn as the default one (or not).
void JsSetDefault(int id, int isDefault);
void JsFocus(int id);
int JsHasFocus(int id);
// Form `id` has the keyboard (no dialog open).
int JsActive(int id);
void JsSetClientSize(int id, int width, int height);
// Form `id`'s frame: with a minimise box or without.
void JsSetFrame(int id, int minimize);
// Menu bar `bar` (0: none) on form `id`.
void JsSetMenu(int id, int bar);
void JsCloseForm(int id);
// Form `id`'s title-bar icon: its size in device pixels (it is square), and its pixels at that
// size (R, G, B, A bytes).
int JsIconPixels(int id);
void JsSetIcon(int id, int size, const unsigned char* rgba);
void JsMenuCaption(int id, const char* caption);
// Menu entry `item` becomes the last of bar or entry `holder`.
void JsMenuAdd(int holder, int item);

// ---- the canvas ----
// Starts painting element `id`'s canvas; returns its device pixels to a CSS pixel.
double JsBeginPaint(int id);
void JsEndPaint();
// `rgb`: 0xRRGGBB.
void JsFill(int l, int t, int r, int b, int rgb);
// A one-pixel line, both ends drawn; horizontal or vertical.
void JsLine(int x1, int y1, int x2, int y2, int rgb);
// `rgba`: width x height device pixels of R, G, B, A bytes, at (x, y) in CSS pixels.
void JsBitmap(int x, int y, int width, int height, const unsigned char* rgba);
// Clip rectangles nest; JsUnclip takes back the last.
void JsClip(int l, int t, int r, int b);
void JsUnclip();

}  // extern "C"
