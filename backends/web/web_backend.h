// The web back end's own classes (private to it): the element of the page behind each peer, which
// the message loop (backend.cpp) hands the page's reports and has painted, and the peers' makers.
// The window font's stand-in is Liberation Sans, cut to the glyphs the page draws (window_font.py)
// and carried inside the page.
#pragma once

#include <cstddef>
#include <memory>

#include "toolkit/backend.h"
#include "backends/web/page_codes.h"

// The element of the page behind a peer, known by the number the page gave it (its id).
class WebElement {
 public:
  explicit WebElement(int id);
  // Also takes the element off the page.
  virtual ~WebElement();
  WebElement(const WebElement&) = delete;
  WebElement& operator=(const WebElement&) = delete;
  int Id() const { return id_; }
  // The element numbered `id`, or null when it is gone.
  static WebElement* Find(int id);
  // A report of the page about this element (its kinds and their fields: page_codes.def).
  virtual void Handle(const TPageEvent&) {}
  // Paints the element's face, when the loop has it painted (PaintSoon).
  virtual void Paint() {}

 protected:
  // Has Paint called once before the loop waits for the page again, however often asked.
  void PaintSoon();

 private:
  int id_;
};

// The peers; they report to `events`.
std::unique_ptr<TFormPeer> CreateWebForm(TFormEvents& events);
std::unique_ptr<TButtonPeer> CreateWebButton(TButtonEvents& events);
std::unique_ptr<TToolBarPeer> CreateWebStrip(TPaintEvents& events);
std::unique_ptr<TMenuItemPeer> CreateWebMenuItem(TMenuItemEvents& events);
std::unique_ptr<TMenuBarPeer> CreateWebMenuBar();
// Tells the form of `form` (a peer made here) that its window became active again, or stopped
// being it. The page has one window, which only a dialog over it deactivates.
void ReportActivation(TFormPeer& form, bool active);
// `pixels` 0xFFRRGGBB words (B, G, R, X bytes) at `p` made R, G, B, A, as the canvas takes them;
// the same exchange makes the canvas' R, G, B, A bytes (A 255) the toolkit's words.
void ToCanvasBytes(unsigned char* p, std::size_t pixels);
