// The fake back end: peers that record, no window system.
#include "fake_backend.h"

#include "platform/controls.h"
#include "platform/forms.h"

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
  int ScreenPixelsPerInch() const override { return Fake().pixelsPerInch; }
  int TextHeight(const TFont& font, const String&) const override { return Fake().TextHeight(font); }
  std::unique_ptr<TFormPeer> CreateForm(TForm&) override { return std::make_unique<FakeFormPeer>(); }
  std::unique_ptr<TWindowPeer> CreateButton(TButton&) override { return std::make_unique<FakePeer>(); }
  std::unique_ptr<TWindowPeer> CreateToolBar(TToolBar&) override { return std::make_unique<FakePeer>(); }
  std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItem&) override { return std::make_unique<FakeMenuItem>(); }
  std::unique_ptr<TMenuBarPeer> CreateMenuBar() override { return std::make_unique<FakeMenuBar>(); }
  TModalResult ShowMessageDialog(const TMessageDialog&) override { return mrCancel; }
};
}  // namespace

TBackend& Backend() {
  static FakeBackend backend;
  return backend;
}
