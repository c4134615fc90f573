// The numbers the page and the web back end share (page_codes.def) as C++: the page's events and
// their fields, and its key codes, modifier bits and font style bits turned into the toolkit's.
#pragma once

#include "toolkit/backend.h"

// One report of the page, taken from its queue in the order it happened; which fields a kind
// carries besides What and Id stands beside it in page_codes.def.
struct TPageEvent {
  enum Kind : int {
    None = 0,
#define ZV_EVENT(name, value) name = value,
#include "backends/web/page_codes.def"
  };
#define ZV_FIELD(name) int name = 0;
#include "backends/web/page_codes.def"
};
// The page writes an event as its fields' numbers one after the other (HEAP32.set).
static_assert(sizeof(TPageEvent) == sizeof(int) * (0
#define ZV_FIELD(name) +1
#include "backends/web/page_codes.def"
                                                   ));

// The key press a KeyPress event reports.
inline TKeyPress KeyPressOf(const TPageEvent& event) {
  TKeyPress press;
  switch (event.Key) {
#define ZV_KEY(name, value, ...) \
  case value:                    \
    press.Key = TKey::name;      \
    break;
#include "backends/web/page_codes.def"
    default:
      break;
  }
  press.Letter = press.Key == TKey::Letter ? static_cast<char>(event.Letter) : 0;
#define ZV_MODIFIER(name, bit) press.name = (event.Modifiers & (bit)) != 0;
#include "backends/web/page_codes.def"
  return press;
}

// `style` (TFontStyle bits) as the page's bits.
inline int PageFontStyle(TFontStyles style) {
  int bits = 0;
#define ZV_STYLE(name, bit) bits |= (style & fs##name) ? (bit) : 0;
#include "backends/web/page_codes.def"
  return bits;
}
