// Forms and the application object: frame settings, activation, tab order and the keyboard
// rules, layout fitting, written once for every back end.
#include "toolkit/forms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/arithmetic.h"

// ---- TForm -----------------------------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, Backend().CreateForm(*this)) {
  SetVisible(false);
  ApplyFrame();
  Peer()->SetFont(Font());
}

TForm::~TForm() {
  // The components' windows live inside this one: they go first.
  DestroyComponents();
}

void TForm::SetClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  Peer()->SetClientSize(width, height);
  AlignControls();
}

void TForm::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  ApplyFrame();
}

void TForm::SetBorderIcons(const TBorderIcons& icons) {
  borderIcons_ = icons;
  ApplyFrame();
}

void TForm::ApplyFrame() {
  Peer()->SetFrame({borderStyle_ == bsSizeable, borderIcons_.contains(biSystemMenu), borderIcons_.contains(biMinimize),
                    borderIcons_.contains(biMaximize) && borderStyle_ == bsSizeable});
}

void TForm::SetColor(TColor color) {
  color_ = color;
  Invalidate({0, 0, clientWidth_, clientHeight_});
}

void TForm::SetMenu(TMainMenu* menu) {
  menu_ = menu;
  Peer()->SetMenu(menu ? menu->Peer() : nullptr);
}

void TForm::SetIcon(TIconDrawing icon) { Peer()->SetIcon(icon); }

void TForm::BoundsChanged() { Peer()->SetFramePosition(std::max(0, Left()), std::max(0, Top())); }

void TForm::VisibleChanged() {
  if (Visible()) closed_ = false;
  Peer()->SetVisible(Visible());
  if (Visible()) Invalidate({0, 0, clientWidth_, clientHeight_});
}

void TForm::CaptionChanged() { Peer()->SetText(Caption()); }

void TForm::Close() { Peer()->Close(); }

TWinControl* TForm::ActiveControl() const {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* control = dynamic_cast<TWinControl*>(Controls(i)); control && control->Peer()->HasFocus()) return control;
  return nullptr;
}

void TForm::SelectNext(TWinControl* current, bool forward, bool tabStopsOnly) {
  std::vector<TWinControl*> order;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* control = dynamic_cast<TWinControl*>(Controls(i))) order.push_back(control);
  if (order.empty()) return;
  std::stable_sort(order.begin(), order.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  const int n = static_cast<int>(order.size());
  const auto found = std::find(order.begin(), order.end(), current);
  int index = found == order.end() ? (forward ? -1 : n) : static_cast<int>(found - order.begin());
  for (int step = 0; step < n; ++step) {
    index = StepInRing(index, forward ? 1 : -1, n);
    TWinControl* candidate = order[static_cast<std::size_t>(index)];
    if (candidate == current) return;
    if (candidate->CanFocus() && (!tabStopsOnly || candidate->TabStop())) {
      NoteFocus(candidate);
      candidate->Peer()->SetFocus(forward ? TFocusReason::Forward : TFocusReason::Backward);
      return;
    }
  }
}

int TForm::TextHeight(const String&) const { return Backend().LineHeight(Font()); }

void TForm::ScaleToScreen(int pixelsPerInch) {
  constexpr int designedPixelsPerInch = 96, designedTextHeight = 13;
  if (pixelsPerInch != designedPixelsPerInch)
    Font().SetHeight(MulDivRound(Font().Height(), pixelsPerInch, designedPixelsPerInch));
  const int measured = TextHeight("0");
  if (measured == designedTextHeight) return;
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->ScaleBy(measured, designedTextHeight);
  // Last, so that aligned controls (the tool bar strip) take the new width.
  SetClientSize(MulDivRound(clientWidth_, measured, designedTextHeight), MulDivRound(clientHeight_, measured, designedTextHeight));
}

void TForm::Shown(bool minimised) {
  if (activated_ || minimised) return;
  activated_ = true;
  SelectNext(nullptr, true, true);
  CallHandler(OnActivate, this);
}

// The toolkit keeps its own record of the focus (every move it makes, every control that reports
// taking it), so the order in which a window system reports activation and focus does not matter:
// one that takes the focus from a control at deactivation, or puts it on the window itself before
// or after it reports the activation, gets it back on the control all the same.
void TForm::Activated(bool active) {
  if (!active) {
    if (TWinControl* focused = ActiveControl()) focusKept_ = focused;
    return;
  }
  // The focus goes back where it was, unless the window system kept it on a control or the
  // program moved it meanwhile; a control that has gone or cannot take it leaves it where it is.
  TWinControl* back = focusKept_;
  if (!activated_ || !back || ActiveControl()) return;
  for (int i = 0; i < ControlCount(); ++i)
    if (Controls(i) == back && back->CanFocus()) return back->Peer()->SetFocus(TFocusReason::Other);
}

bool FormRulesMayTake(TKey key) {
  switch (key) {
    case TKey::Return:
    case TKey::Space:
    case TKey::Tab:
    case TKey::Left:
    case TKey::Right:
    case TKey::Up:
    case TKey::Down:
      return true;
    default:
      return false;
  }
}

bool TForm::KeyPressed(const TKeyPress& key) {
  if (key.Alt || key.Control) return false;  // (FormRulesMayTake lists the keys below)
  switch (key.Key) {
    case TKey::Return:
    case TKey::Space:
      if (auto* button = dynamic_cast<TButton*>(ActiveControl())) {
        button->Click();
        return true;
      }
      return false;
    case TKey::Tab:
      SelectNext(ActiveControl(), !key.Shift, true);
      return true;
    // The arrows also stop on controls that are not tab stops.
    case TKey::Right:
    case TKey::Down:
      SelectNext(ActiveControl(), true, false);
      return true;
    case TKey::Left:
    case TKey::Up:
      SelectNext(ActiveControl(), false, false);
      return true;
    default:
      return false;
  }
}

void TForm::Paint(TCanvas& canvas) {
  canvas.FillRect({0, 0, clientWidth_, clientHeight_}, color_);
  PaintGraphicControls(canvas);
}

void TForm::Closed() {
  closed_ = true;
  if (Application->MainForm() == this) Backend().Quit();
}

// ---- TApplication -------------------------------------------------------------------

namespace {
TApplication application;
}  // namespace
TApplication* const Application = &application;

TApplication::TApplication() : TComponent(nullptr) {}

// Forms still here were left by a program that did not finalize; the back end keeps the window
// system alive for them, so they can still go.
TApplication::~TApplication() = default;

void TApplication::Initialize() { Backend().Initialize(); }

void WindowSystemFailed(const String& why) {
  std::fprintf(stderr, "zorvanka: %s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

void DisplayUnavailable(const String& display) {
  WindowSystemFailed((display.empty() ? String("cannot open the display (DISPLAY is not set)") : "cannot open the display " + display) +
                     ": run Zorvanka inside a graphical session, or set DISPLAY to a running X server");
}

void TApplication::Finalize() {
  DestroyComponents();
  mainForm_ = nullptr;
  Backend().Finalize();
}

TForm* TApplication::ActiveForm() const {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TForm*>(Components(i)); form && form->Active()) return form;
  return nullptr;
}

void TApplication::AddForm(TForm* form) {
  if (!mainForm_) mainForm_ = form;
  form->ScaleToScreen(Screen->PixelsPerInch());
}

void TApplication::Run() {
  if (mainForm_) {
    mainForm_->Show();
    mainForm_->Peer()->CreateTaskBarEntry(title_);
    Backend().Run();
  }
  Finalize();
}
