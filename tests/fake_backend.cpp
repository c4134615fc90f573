// The fake back end: peers that record, no window system.
#include "fake_backend.h"

#include "platform/controls.h"
#include "platform/forms.h"

#include <algorithm>

FakeFormPeer* FakePeer::Form() {
  FakePeer* top = this;
  while (top->parent) top = top->parent;
  return dynamic_cast<FakeFormPeer*>(top);
}
void FakePeer::SetFocus(TFocusReason) {
  if (FakeFormPeer* form = Form()) form->focus = this;
}
bool FakePeer::HasFocus() const {
  FakeFormPeer* form = const_cast<FakePeer*>(this)->Form();
  return form && form->focus == this;
}

FakeScreen& Fake() {
  static FakeScreen screen;
  return screen;
}
FakePeer* FakeOf(TWindowPeer* peer) { return dynamic_cast<FakePeer*>(peer); }
FakeFormPeer* FakeOf(TFormPeer* peer) { return dynamic_cast<FakeFormPeer*>(peer); }

TSize FakeScreen::MessageTextSize(const String& text, int wrapWidth) {
  int lines = 1, widest = 0, column = 0;
  for (char c : text) {
    if (c == '\r') ++lines, column = 0;
    else widest = std::max(widest, ++column * 6);
  }
  if (wrapWidth > 0 && widest > wrapWidth) lines += widest / wrapWidth;
  return {wrapWidth > 0 ? wrapWidth : widest, lines * 13};
}

namespace {
struct FakeMenuItem : TMenuItemPeer {
  void SetCaption(const String&) override {}
  void Add(TMenuItemPeer*) override {}
};
struct FakeMenuBar : TMenuBarPeer {
  void Add(TMenuItemPeer*) override {}
};

class FakeBackend : public TBackend {
 public:
  void Initialize() override {}
  void Finalize() override {}
  void Run() override {}
  void Quit() override { Fake().quit = true; }
  int ScreenPixelsPerInch() const override { return Fake().pixelsPerInch; }
  int ControlPixelsPerInch() const override { return Fake().pixelsPerInch; }
  TSize ScreenSize() const override { return Fake().size; }
  int TextHeight(const TFont& font, const String&) const override { return Fake().TextHeight(font); }
  TSize MessageTextSize(const String& text, int wrapWidth) const override {
    return FakeScreen::MessageTextSize(text, wrapWidth);
  }
  // "&" takes no room; 12 pixels on either side.
  TSize MessageButtonSize(const String& caption) const override {
    return {static_cast<int>(caption.size() - (caption.find('&') != String::npos)) * 6 + 24, 21};
  }
  std::unique_ptr<TFormPeer> CreateForm(TFormEvents& form) override { return std::make_unique<FakeFormPeer>(form); }
  std::unique_ptr<TWindowPeer> CreateButton(TButtonEvents& button) override {
    return std::make_unique<FakeButtonPeer>(button);
  }
  std::unique_ptr<TWindowPeer> CreateToolBar(TPaintEvents& strip) override {
    return std::make_unique<FakePaintPeer>(strip);
  }
  std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItemEvents&) override { return std::make_unique<FakeMenuItem>(); }
  std::unique_ptr<TMenuBarPeer> CreateMenuBar() override { return std::make_unique<FakeMenuBar>(); }
  TModalResult ShowMessageDialog(const TDialogLayout& layout, const TDialogEvents&, TFormPeer* owner) override {
    Fake().dialog = layout;
    Fake().dialogOwner = owner;
    return Fake().answer;
  }
};
}  // namespace

TBackend& Backend() {
  static FakeBackend backend;
  return backend;
}
