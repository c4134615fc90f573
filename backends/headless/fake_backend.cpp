// The fake back end: peers that record, no window system.
#include "fake_backend.h"

#include "toolkit/controls.h"
#include "toolkit/forms.h"

#include <algorithm>

FakeFormPeer* FakePeer::Form() {
  FakePeer* top = this;
  while (top->parent) top = top->parent;
  return dynamic_cast<FakeFormPeer*>(top);
}
void FakePeer::SetFocus(TFocusReason) {
  if (FakeFormPeer* form = Form()) form->MoveFocus(this);
}
void FakeFormPeer::MoveFocus(FakePeer* to) {
  if (to == focus) return;
  if (auto* from = dynamic_cast<FakeControlPeer*>(focus); from && from->focusEvents) from->focusEvents->FocusChanged(false);
  focus = to;
  if (auto* now = dynamic_cast<FakeControlPeer*>(to); now && now->focusEvents) now->focusEvents->FocusChanged(true);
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

TSize FakeScreen::MessageTextSize(const std::vector<String>& lines, int wrapWidth) {
  int count = static_cast<int>(lines.size()), widest = 0;
  for (const String& line : lines) widest = std::max(widest, static_cast<int>(line.size()) * 6);
  if (wrapWidth > 0 && widest > wrapWidth) count += widest / wrapWidth;
  return {wrapWidth > 0 ? wrapWidth : widest, count * 13};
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
  int LineHeight(const TFont& font) const override { return Fake().LineHeight(font); }
  TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth) const override {
    return FakeScreen::MessageTextSize(lines, wrapWidth);
  }
  // "&" takes no room; 12 pixels on either side.
  TSize MessageButtonSize(const String& caption) const override {
    return {static_cast<int>(caption.size() - (caption.find('&') != String::npos)) * 6 + 24, 21};
  }
  std::unique_ptr<TFormPeer> CreateForm(TFormEvents& form) override { return std::make_unique<FakeFormPeer>(form); }
  std::unique_ptr<TButtonPeer> CreateButton(TButtonEvents& button) override {
    return std::make_unique<FakeButtonPeer>(button);
  }
  std::unique_ptr<TControlPeer> CreateToolBar(TPaintEvents& strip) override {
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
