// Controls of the window toolkit: ownership, fonts, the control tree and its layout, the
// picture view and the tool bar strip, written once for every back end.
#include "platform/controls.h"

#include <cstdio>

// ---- helpers ---------------------------------------------------------------------------------

void CallHandler(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) return;
  try {
    handler(sender);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zorvanka: %s\n", error.what());
  }
}

// ---- TComponent ------------------------------------------------------------------------------

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_) owner_->owned_.emplace_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) {
    for (auto& owned : owner_->owned_)
      if (owned.get() == this) (void)owned.release();
    std::erase(owner_->owned_, nullptr);
  }
}

void TComponent::DestroyComponents() {
  while (!owned_.empty()) {
    TComponent* last = owned_.back().release();
    owned_.pop_back();
    last->owner_ = nullptr;
    delete last;
  }
}

// ---- TScreen ------------------------------------------------------------------------------

namespace {
TScreen screen;
}  // namespace
TScreen* const Screen = &screen;

int TScreen::PixelsPerInch() const {
  return testPixelsPerInch_ ? testPixelsPerInch_ : Backend().ScreenPixelsPerInch();
}

// ---- TFont -----------------------------------------------------------------------------------

TFont::TFont() : pixelsPerInch_(Screen->PixelsPerInch()) {}

void TFont::Changed() {
  if (OnChange) OnChange();
}
void TFont::SetName(const String& name) {
  if (name_ != name) name_ = name, Changed();
}
void TFont::SetHeight(int height) {
  if (height_ != height) height_ = height, Changed();
}
int TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, pixelsPerInch_, 72)); }
void TFont::SetColor(TColor color) {
  if (color_ != color) color_ = color, Changed();
}
void TFont::SetStyle(TFontStyles style) {
  if (style_ != style) style_ = style, Changed();
}
void TFont::SetCharset(std::uint8_t charset) {
  if (charset_ != charset) charset_ = charset, Changed();
}
void TFont::Assign(const TFont& other) {
  if (*this == other) return;
  name_ = other.name_;
  height_ = other.height_;
  pixelsPerInch_ = other.pixelsPerInch_;
  color_ = other.color_;
  style_ = other.style_;
  charset_ = other.charset_;
  Changed();
}
bool TFont::operator==(const TFont& o) const {
  return name_ == o.name_ && height_ == o.height_ && pixelsPerInch_ == o.pixelsPerInch_ && color_ == o.color_ &&
         style_ == o.style_ && charset_ == o.charset_;
}

// ---- TControl --------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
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
  const int left = MulDiv(left_, m, d), top = MulDiv(top_, m, d);
  const int right = MulDiv(left_ + width_, m, d);
  const int bottom = align_ == alTop ? top + height_ : MulDiv(top_ + height_, m, d);
  SetBounds(left, top, right - left, bottom - top);
}

// ---- TWinControl -----------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner, std::unique_ptr<TWindowPeer> peer)
    : TControl(AOwner), peer_(std::move(peer)) {}

TWinControl::~TWinControl() {
  // Children first: they leave this control before its window goes.
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
  SetParent(nullptr);
}

void TWinControl::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  // Taking a different font from the parent applies it already; otherwise the window still needs ours.
  const bool takesNewFont = parent && ParentFont() && !(Font() == parent->Font());
  TControl::SetParent(parent);
  peer_->SetParent(parent ? parent->Peer() : nullptr);
  if (parent) {
    peer_->SetBounds(BoundsRect());
    if (tabOrder_ < 0) {  // next after the window controls already there
      tabOrder_ = 0;
      for (int i = 0; i < parent->ControlCount(); ++i)
        if (parent->Controls(i) != this && dynamic_cast<TWinControl*>(parent->Controls(i))) ++tabOrder_;
    }
    if (!takesNewFont) peer_->SetFont(Font());
    peer_->SetVisible(Visible());
  }
}

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible()) return false;
  return peer_->Enabled();
}

void TWinControl::BoundsChanged() {
  peer_->SetBounds(BoundsRect());
  AlignControls();
}

void TWinControl::VisibleChanged() {
  // A hidden control gives the focus to its form, not to the next control.
  if (!Visible() && peer_->HasFocus()) {
    const TWinControl* top = this;
    while (top->Parent()) top = top->Parent();
    if (auto* form = dynamic_cast<TFormPeer*>(top->Peer()); form && top != this) form->FocusClient();
  }
  if (Parent()) peer_->SetVisible(Visible());
}

void TWinControl::CaptionChanged() { peer_->SetText(Caption()); }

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
  if (state_ == State::Pending) {
    std::string error;
    if (DecodeJpeg(jpeg_, bitmap_, error, TPixelLayout::Xrgb32)) {
      state_ = State::Ready;
    } else {
      state_ = State::Failed;
      std::fprintf(stderr, "zorvanka: picture %s cannot be shown: damaged JPEG data (%s)\n", Name().c_str(),
                   error.c_str());
    }
  }
  return state_ == State::Ready ? &bitmap_ : nullptr;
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

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner, Backend().CreateToolBar(*this)) { SetTabStop(false); }

void TToolBar::Paint(TCanvas& canvas) const {
  const int right = Width() - 1;
  canvas.FillRect({0, 0, Width(), Height()}, clBtnFace);
  canvas.DrawLine(0, 0, right, 0, clBtnShadow);
  canvas.DrawLine(0, 1, right, 1, clBtnHighlight);
}
