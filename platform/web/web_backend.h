// The web back end's own classes: a peer per element of the page, the canvas on a <canvas>, and
// what the page reports, as the message loop reads it (private to this back end).
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/web/page_codes.h"

// Paints what the toolkit asked to repaint, now.
void PaintPending();
// The page's next report: one queued already, or else, once what is pending is painted, the one
// it waits for (the page running on meanwhile).
TPageEvent NextPageEvent();
// Hands `event` to the element it concerns; reports for elements that are gone are dropped.
void DispatchPageEvent(const TPageEvent& event);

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
