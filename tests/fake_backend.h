// A back end without any window system, for tests of the toolkit's own logic: its peers only
// record what the toolkit asks of them.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dialogs.h"

struct FakeFormPeer;

struct FakePeer : virtual TWindowPeer {
  FakePeer* parent = nullptr;
  TRect bounds{};
  bool visible = false, enabled = true;
  String text;
  int fontHeight = 0;
  TColor fontColor = 0;
  std::vector<TRect> invalidated;

  void SetParent(TWindowPeer* p) override { parent = dynamic_cast<FakePeer*>(p); }
  void SetBounds(const TRect& b) override { bounds = b; }
  void SetVisible(bool v) override { visible = v; }
  void SetText(const String& t) override { text = t; }
  void SetFont(const TFont& f) override { fontHeight = f.Height(), fontColor = f.Color(); }
  void SetFocus(TFocusReason) override;
  bool HasFocus() const override;
  bool Enabled() const override { return enabled; }
  void Invalidate(const TRect& r) override { invalidated.push_back(r); }
  FakeFormPeer* Form();
};

struct FakeFormPeer : FakePeer, TFormPeer {
  FakePeer* focus = nullptr;  // null: the window itself
  int clientWidth = 0, clientHeight = 0;
  TFrame frame{};
  int frameLeft = -1, frameTop = -1;
  String taskBarName;
  bool closed = false;

  void SetClientSize(int w, int h) override { clientWidth = w, clientHeight = h; }
  void SetFrame(const TFrame& f) override { frame = f; }
  void SetFramePosition(int left, int top) override { frameLeft = left, frameTop = top; }
  void SetIcon(const char* const*) override {}
  void SetMenu(TMenuBarPeer*) override {}
  void SetTaskBarName(const String& name) override { taskBarName = name; }
  void FocusClient() override { focus = nullptr; }
  void Close() override { closed = true; }
};

// The fake back end's settings and what it saw.
struct FakeScreen {
  int pixelsPerInch = 96;
  // A font of height -h measures h + 2 pixels for "0" (as the window font's stand-in does).
  int TextHeight(const TFont& font) const { return (font.Height() < 0 ? -font.Height() : font.Height()) + 2; }
};
FakeScreen& Fake();
FakePeer* FakeOf(TWindowPeer* peer);
