// Controls of the window toolkit on Qt widgets.
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/qt_widgets.h"

// ---- helpers ---------------------------------------------------------------------------------

int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = (c < 0 ? -c : c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const long long magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

QString ToQString(const String& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }

namespace platform_data {
extern const std::span<const unsigned char> WindowFontData;  // compiled in by the build
}

namespace {
// The window font is designed as "MS Sans Serif"; we carry a stand-in whose "0" is 13 pixels
// high at -11, as the design expects.
const QString& StandInFamily() {
  static const QString family = [] {
    using platform_data::WindowFontData;
    const int id = QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(WindowFontData.data()),
                                static_cast<qsizetype>(WindowFontData.size())));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) std::fprintf(stderr, "zorvanka: the built-in window font could not be loaded\n");
    return families.value(0, QStringLiteral("Sans Serif"));
  }();
  return family;
}
}  // namespace

QFont ToQFont(const TFont& font) {
  QFont result(font.Name() == "MS Sans Serif" ? StandInFamily() : ToQString(font.Name()));
  result.setPixelSize(font.Height() < 0 ? -font.Height() : font.Height());
  result.setBold(font.Style() & fsBold);
  result.setItalic(font.Style() & fsItalic);
  result.setUnderline(font.Style() & fsUnderline);
  result.setStrikeOut(font.Style() & fsStrikeOut);
  return result;
}

QColor ToQColor(TColor color, const QPalette& palette) {
  if (color == clBtnFace) return palette.color(QPalette::Button);
  if (color == clWindowText) return palette.color(QPalette::WindowText);
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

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

TWinControl::TWinControl(TComponent* AOwner, QWidget* handle) : TControl(AOwner), handle_(handle) {}

TWinControl::~TWinControl() {
  // Children first: they leave this control before its widget goes.
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
  SetParent(nullptr);
  delete handle_;
}

void TWinControl::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  // Taking a different font from the parent applies it already; otherwise the widget still needs ours.
  const bool takesNewFont = parent && ParentFont() && !(Font() == parent->Font());
  TControl::SetParent(parent);
  handle_->setParent(parent ? parent->ClientHandle() : nullptr);
  if (parent) {
    handle_->setGeometry(Left(), Top(), Width(), Height());
    if (tabOrder_ < 0) {  // next after the window controls already there
      tabOrder_ = 0;
      for (int i = 0; i < parent->ControlCount(); ++i)
        if (parent->Controls(i) != this && dynamic_cast<TWinControl*>(parent->Controls(i))) ++tabOrder_;
    }
    if (!takesNewFont) ApplyFont();
    handle_->setVisible(Visible());
    if (auto* window = dynamic_cast<FormWindow*>(parent->Handle()->window())) handle_->installEventFilter(window);
  }
}

void TWinControl::SetTabOrder(int order) { tabOrder_ = order; }

bool TWinControl::Focused() const { return handle_->window()->focusWidget() == handle_; }

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible()) return false;
  return handle_->isEnabled();
}

void TWinControl::SetFocus() { handle_->setFocus(Qt::OtherFocusReason); }

void TWinControl::BoundsChanged() {
  handle_->setGeometry(Left(), Top(), Width(), Height());
  AlignControls();
}

void TWinControl::VisibleChanged() {
  // A hidden control gives the focus to its form, not to the next control.
  if (!Visible()) {
    QWidget* focus = handle_->window()->focusWidget();
    if (focus && (focus == handle_ || handle_->isAncestorOf(focus))) {
      if (auto* window = dynamic_cast<FormWindow*>(handle_->window()))
        window->Form()->ClientHandle()->setFocus(Qt::OtherFocusReason);
    }
  }
  if (Parent()) handle_->setVisible(Visible());
}

void TWinControl::FontChanged() {
  ApplyFont();
  for (TControl* child : controls_)
    if (child->ParentFont()) child->ParentFontChanged(Font());
}

void TWinControl::ApplyFont() { handle_->setFont(ToQFont(Font())); }

void TWinControl::AlignControls() {
  const QWidget* client = ClientHandle();
  for (TControl* child : controls_)
    if (child->Align() == alTop) child->SetBounds(0, 0, client->width(), child->Height());
}

void TWinControl::ScaleBy(int m, int d) {
  TControl::ScaleBy(m, d);
  for (TControl* child : controls_) child->ScaleBy(m, d);
}

void TWinControl::PaintGraphicControls(QPainter& painter) const {
  for (TControl* child : controls_)
    if (auto* graphic = dynamic_cast<TGraphicControl*>(child); graphic && graphic->Visible()) {
      painter.save();
      painter.setClipRect(graphic->Left(), graphic->Top(), graphic->Width(), graphic->Height());
      graphic->Paint(painter);
      painter.restore();
    }
}

// ---- TGraphicControl, TImage ------------------------------------------------------------------

void TGraphicControl::Invalidate() {
  if (!Parent()) return;
  QWidget* surface = Parent()->ClientHandle();
  surface->update(painted_.Left, painted_.Top, painted_.Right - painted_.Left, painted_.Bottom - painted_.Top);
  painted_ = BoundsRect();
  surface->update(Left(), Top(), Width(), Height());
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {}

void TImage::SetPicture(std::span<const unsigned char> jpeg) {
  jpeg_ = jpeg;
  bitmap_ = TRgbImage{};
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

void TImage::Paint(QPainter& painter) {
  const TRgbImage* bitmap = Bitmap();
  if (!bitmap) return;
  const QImage image(bitmap->Pixels.data(), bitmap->Width, bitmap->Height, bitmap->Width * 4, QImage::Format_RGB32);
  painter.drawImage(Left(), Top(), image);
}

// ---- TButton, TToolBar -----------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, new PushButton) {
  auto* button = static_cast<QPushButton*>(Handle());
  button->setAutoDefault(true);  // Enter presses the focused button, as Space does
  QObject::connect(button, &QAbstractButton::clicked, button, [this] { Click(); });
}

void TButton::Click() { CallHandler(OnClick, this); }

void TButton::CaptionChanged() { static_cast<QPushButton*>(Handle())->setText(ToQString(Caption())); }

void PushButton::focusInEvent(QFocusEvent* event) {
  setDefault(true);
  QPushButton::focusInEvent(event);
}

void PushButton::focusOutEvent(QFocusEvent* event) {
  setDefault(false);
  QPushButton::focusOutEvent(event);
}

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner, new ToolStrip) { SetTabStop(false); }

ToolStrip::ToolStrip() {
  // The arrow keys stop here, Tab does not (the form sees to that).
  setFocusPolicy(Qt::ClickFocus);
}

void ToolStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(0, 0, width() - 1, 0);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(0, 1, width() - 1, 1);
}
