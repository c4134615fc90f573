// A back end without any window system, for tests of the toolkit's own logic: its peers record
// what the toolkit asks of them, and tests report through them what a window system would.
#pragma once

#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/dialogs.h"

struct FakeFormPeer;

struct FakePeer : virtual TWindowPeer {
  FakePeer* parent = nullptr;
  TRect bounds{};
  bool visible = false;
  String text;
  int fontHeight = 0;
  TColor fontColor = 0;
  std::vector<TRect> invalidated;

  void SetVisible(bool v) override { visible = v; }
  void SetFont(const TFont& f) override { fontHeight = f.Height(), fontColor = f.Color(); }
  void SetFocus(TFocusReason) override;
  bool HasFocus() const override;
  void Invalidate(const TRect& r) override { invalidated.push_back(r); }
  FakeFormPeer* Form();
};

// A control's window: it reports to `focusEvents` (if any) where the focus goes, as a window
// system does.
struct FakeControlPeer : FakePeer, virtual TControlPeer {
  void SetParent(TWindowPeer* p) override { parent = dynamic_cast<FakePeer*>(p); }
  void SetBounds(const TRect& b) override { bounds = b; }
  TButtonEvents* focusEvents = nullptr;
};

struct FakeFormPeer : FakePeer, TFormPeer {
  explicit FakeFormPeer(TFormEvents& e) : events(e) {}
  TFormEvents& events;  // what the form's window reports goes here
  FakePeer* focus = nullptr;  // null: the window itself
  bool active = false;
  int clientWidth = 0, clientHeight = 0;
  TFrame frame{};
  int frameLeft = -1, frameTop = -1;
  String taskBarName;
  bool closed = false;

  void SetText(const String& t) override { text = t; }
  void SetClientSize(int w, int h) override { clientWidth = w, clientHeight = h; }
  void SetFrame(const TFrame& f) override { frame = f; }
  void SetFramePosition(int left, int top) override { frameLeft = left, frameTop = top; }
  void SetIcon(const char* const*) override {}
  void SetMenu(TMenuBarPeer*) override {}
  void CreateTaskBarEntry(const String& name) override { taskBarName = name; }
  bool Active() const override { return active; }
  void SetFocus(TFocusReason) override { MoveFocus(nullptr); }
  bool HasFocus() const override { return focus == nullptr; }
  // The focus goes to `to` (null: the window itself); the buttons hear of it.
  void MoveFocus(FakePeer* to);
  void Close() override {
    closed = true;
    events.Closed();
  }
};

// A button's window: tests press it through `events`.
struct FakeButtonPeer : FakeControlPeer, TButtonPeer {
  explicit FakeButtonPeer(TButtonEvents& e) : events(e) { focusEvents = &e; }
  TButtonEvents& events;
  bool isDefault = false;
  void SetText(const String& t) override { text = t; }
  void SetDefault(bool d) override { isDefault = d; }
};

// The tool bar strip's window: tests paint it through `events`.
struct FakePaintPeer : FakeControlPeer {
  explicit FakePaintPeer(TPaintEvents& e) : events(e) {}
  TPaintEvents& events;
};

// The fake back end's settings and what it saw.
struct FakeScreen {
  int pixelsPerInch = 96;
  TSize size{1024, 768};
  bool quit = false;  // the toolkit ended the message loop
  // The last dialog shown, with its owner, and the answer the next one gives.
  TDialogLayout dialog;
  TFormPeer* dialogOwner = nullptr;
  TModalResult answer = mrCancel;
  // The message font: each character 6 x 13 pixels; a wrapped text takes as many lines as its
  // width needs.
  static TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth);
  // A font of height -h has lines h + 2 pixels high (as the window font's stand-in does).
  int LineHeight(const TFont& font) const { return (font.Height() < 0 ? -font.Height() : font.Height()) + 2; }
};
FakeScreen& Fake();
FakePeer* FakeOf(TWindowPeer* peer);
FakeFormPeer* FakeOf(TFormPeer* peer);
