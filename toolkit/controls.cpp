// Controls of the window toolkit: ownership, fonts, the control tree and its layout, the
// picture view and the tool bar strip, written once for every back end.
#include "toolkit/controls.h"

#include <cstdio>

#include "toolkit/forms.h"
#include "runtime/arithmetic.h"

// ---- TCaption -------------------------------------------------------------------------------

TCaption TCaption::Parse(const String& caption) {
  TCaption parsed;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && parsed.AccessKey < 0) parsed.AccessKey = static_cast<int>(parsed.Text.size());
    }
    parsed.Text += caption[i];
  }
  return parsed;
}

char TCaption::Key() const {
  if (AccessKey < 0 || AccessKey >= static_cast<int>(Text.size())) return 0;
  const char c = Text[static_cast<std::size_t>(AccessKey)];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

String TCaption::Marked() const {
  String marked;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (static_cast<int>(i) == AccessKey) marked += '&';
    marked += Text[i];
    if (Text[i] == '&') marked += '&';
  }
  return marked;
}

// ---- TScreen ------------------------------------------------------------------------------

namespace {
TScreen screen;
}  // namespace
TScreen* const Screen = &screen;

int TScreen::PixelsPerInch() const {
  return testPixelsPerInch_ ? testPixelsPerInch_ : Backend().ScreenPixelsPerInch();
}

// ---- TControl --------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(Screen->PixelsPerInch()) {
  font_.OnChange = [this] {
    if (!takingParentFont_) parentFont_ = false;
    FontChanged();
  };
}

TControl::~TControl() { TControl::SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
  if (parent_ == parent) return;
  if (parent_) std::erase(parent_->controls_, this);
  parent_ = parent;
  if (parent_) {
    parent_->controls_.push_back(this);
    if (parentFont_) ParentFontChanged(parent_->Font());
  }
}

void TControl::ParentFontChanged(const TFont& font) {
  takingParentFont_ = true;
  font_.Assign(font);
  takingParentFont_ = false;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left, top_ = top, width_ = width, height_ = height;
  BoundsChanged();
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_) parent_->AlignControls();
}

void TControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  VisibleChanged();
}

void TControl::SetCaption(const String& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  CaptionChanged();
}

void TControl::ScaleBy(int m, int d) {
  const int left = MulDivRound(left_, m, d), top = MulDivRound(top_, m, d);
  const int right = MulDivRound(left_ + width_, m, d);
  const int bottom = align_ == alTop ? top + height_ : MulDivRound(top_ + height_, m, d);
  SetBounds(left, top, right - left, bottom - top);
}

// ---- TWinControl -----------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner, std::unique_ptr<TWindowPeer> peer)
    : TControl(AOwner), peer_(std::move(peer)), childPeer_(dynamic_cast<TControlPeer*>(peer_.get())) {}

TWinControl::~TWinControl() {
  // Children first: they leave this control before its window goes.
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
  SetParent(nullptr);
}

void TWinControl::SetParent(TWinControl* parent) {
  if (parent == Parent() || !childPeer_) return;  // a form's window is top-level
  // Taking a different font from the parent applies it already; otherwise the window still needs ours.
  const bool takesNewFont = parent && ParentFont() && !(Font() == parent->Font());
  TControl::SetParent(parent);
  childPeer_->SetParent(parent ? parent->Peer() : nullptr);
  if (parent) {
    childPeer_->SetBounds(BoundsRect());
    if (tabOrder_ < 0) {  // next after the window controls already there
      tabOrder_ = 0;
      for (int i = 0; i < parent->ControlCount(); ++i)
        if (parent->Controls(i) != this && dynamic_cast<TWinControl*>(parent->Controls(i))) ++tabOrder_;
    }
    if (!takesNewFont) peer_->SetFont(Font());
    peer_->SetVisible(Visible());
    if (Visible()) Appeared();
  }
}

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible()) return false;
  return true;
}

void TWinControl::BoundsChanged() {
  if (childPeer_) childPeer_->SetBounds(BoundsRect());
  AlignControls();
}

void TWinControl::VisibleChanged() {
  // A hidden control gives the focus to its form, not to the next control.
  if (!Visible() && peer_->HasFocus()) {
    TWinControl* top = this;
    while (top->Parent()) top = top->Parent();
    if (auto* form = dynamic_cast<TForm*>(top); form && form != this) form->NoteFocus(nullptr);
    if (top != this) top->Peer()->SetFocus(TFocusReason::Other);
  }
  if (Parent()) {
    peer_->SetVisible(Visible());
    if (Visible()) Appeared();
  }
}

// A window that appears is painted whole: the toolkit asks for it, whatever the window system
// does of its own.
void TWinControl::Appeared() { Invalidate({0, 0, Width(), Height()}); }

void TWinControl::FontChanged() {
  peer_->SetFont(Font());
  for (TControl* child : controls_)
    if (child->ParentFont()) child->ParentFontChanged(Font());
}

void TWinControl::AlignControls() {
  for (TControl* child : controls_)
    if (child->Align() == alTop) child->SetBounds(0, 0, ClientWidth(), child->Height());
}

void TWinControl::ScaleBy(int m, int d) {
  TControl::ScaleBy(m, d);
  for (TControl* child : controls_) child->ScaleBy(m, d);
}

void TWinControl::PaintGraphicControls(TCanvas& canvas) const {
  for (TControl* child : controls_)
    if (auto* graphic = dynamic_cast<TGraphicControl*>(child); graphic && graphic->Visible()) {
      canvas.SetClipRect(graphic->BoundsRect());
      graphic->Paint(canvas);
      canvas.ResetClip();
    }
}

// ---- TGraphicControl, TImage ------------------------------------------------------------------

void TGraphicControl::Invalidate() {
  if (!Parent()) return;
  Parent()->Invalidate(painted_);
  painted_ = BoundsRect();
  Parent()->Invalidate(painted_);
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {}

void TImage::SetPicture(std::span<const unsigned char> jpeg) {
  jpeg_ = jpeg;
  bitmap_ = scaled_ = TRgbImage{};
  state_ = State::Pending;
  Invalidate();
}

const TRgbImage* TImage::Bitmap() {
  // Not yet there (a page still fetching it): nothing painted now, the picture at a later painting.
  if (state_ == State::Pending && !Backend().PictureArrived(jpeg_)) return nullptr;
  if (state_ == State::Pending) {
    std::string error;
    if (Backend().DecodePicture(jpeg_, bitmap_, error)) {
      state_ = State::Ready;
    } else {
      state_ = State::Failed;
      std::fprintf(stderr, "zorvanka: picture %s cannot be shown: damaged JPEG data (%s)\n", Name().c_str(),
                   error.c_str());
    }
  }
  return state_ == State::Ready ? &bitmap_ : nullptr;
}

void TImage::VisibleChanged() {
  TGraphicControl::VisibleChanged();
  if (Visible() && state_ == State::Pending) static_cast<void>(Backend().PictureArrived(jpeg_));
}

const TRgbImage* TImage::Painted() {
  const TRgbImage* bitmap = Bitmap();
  if (!bitmap || (bitmap->Width == Width() && bitmap->Height == Height()) || Width() <= 0 || Height() <= 0)
    return bitmap;
  if (scaled_.Width != Width() || scaled_.Height != Height()) scaled_ = ResampleBitmap(*bitmap, Width(), Height());
  return &scaled_;
}

void TImage::Paint(TCanvas& canvas) {
  if (const TRgbImage* picture = Painted()) canvas.DrawBitmap(Left(), Top(), *picture);
}

// ---- TButton, TToolBar -----------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, Backend().CreateButton(*this)) {}

void TButton::Click() { CallHandler(OnClick, this); }

void TButton::CaptionChanged() { Peer()->SetText(TCaption::Parse(Caption())); }

void TButton::FocusChanged(bool focused) {
  showsAsDefault_ = focused;
  Peer()->SetDefault(focused);
  // A control the window system focused (a click) is the one the form gives the focus back to.
  if (!focused) return;
  TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  if (auto* form = dynamic_cast<TForm*>(top)) form->NoteFocus(this);
}

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner, Backend().CreateToolBar(*this)) { SetTabStop(false); }

void TToolBar::CaptionChanged() { Peer()->SetName(Caption()); }

void TToolBar::Paint(TCanvas& canvas) {
  const int right = Width() - 1;
  canvas.FillRect({0, 0, Width(), Height()}, clBtnFace);
  canvas.DrawLine(0, 0, right, 0, clBtnShadow);
  canvas.DrawLine(0, 1, right, 1, clBtnHighlight);
}
