// The web back end's own classes: a peer per element of the page, the canvas on a <canvas>, and
// what the page reports, as the message loop reads it (private to this back end).
#pragma once

#include <string>

#include "platform/backend.h"

// One report of the page, taken from its queue in the order it happened.
struct TPageEvent {
  enum Kind : int { None = 0, Click, Key, Menu, Shown, Closed, Paint, DialogButton, DialogClose, Focus };
  int What = None;
  int Id = 0;  // the element it concerns (0: the open dialog)
  // What each kind carries besides:
  //   Key           A: the TKey; B: the letter ('A' .. 'Z') of TKey::Letter; C: the modifiers
  //                 (1 Shift, 2 Alt, 4 Control); D: in the dialog (Id 0), its focused button (-1: none)
  //   Shown         A: 1 while the window is still minimised
  //   DialogButton  A: the button pressed, as its index in the dialog's layout
  //   Focus         A: 1 when the element has taken the keyboard focus, 0 when it has lost it
  //   Click, Menu, Closed, Paint, DialogClose: nothing
  int A = 0, B = 0, C = 0, D = 0;
};

// Paints what the toolkit asked to repaint, now.
void PaintPending();
// Waits (the page running on meanwhile) for the page's next report; paints what is pending first.
TPageEvent NextPageEvent();
// Hands `event` to the element it concerns; reports for elements that are gone are dropped.
void DispatchPageEvent(const TPageEvent& event);
TKeyPress KeyPressOf(const TPageEvent& event);

// The element of the page behind a peer, known by the number the page gave it.
class WebElement {
 public:
  explicit WebElement(int id);
  virtual ~WebElement();
  WebElement(const WebElement&) = delete;
  WebElement& operator=(const WebElement&) = delete;
  int Id() const { return id_; }
  // The element numbered `id`, or null when it is gone.
  static WebElement* Find(int id);
  virtual void Handle(const TPageEvent&) {}

 private:
  int id_;
};

// The peers; they report to `events`.
std::unique_ptr<TFormPeer> CreateWebForm(TFormEvents& events);
std::unique_ptr<TButtonPeer> CreateWebButton(TButtonEvents& events);
std::unique_ptr<TControlPeer> CreateWebStrip(TPaintEvents& events);
std::unique_ptr<TMenuItemPeer> CreateWebMenuItem(TMenuItemEvents& events);
std::unique_ptr<TMenuBarPeer> CreateWebMenuBar();
