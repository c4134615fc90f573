// The Qt back end's peers: widgets for the form, push buttons, the tool bar strip and menus, and
// the canvas they paint the toolkit's drawing on.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QStyleOption>
#include <QWindow>
#include <algorithm>

#include "backends/qt/qt_backend.h"
#include "backends/qt/x11.h"
#include "runtime/codepage.h"

QString ToQString(const String& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }

QColor ToQColor(TColor color, const QPalette& palette) {
  switch (color) {
    case clBtnFace: return palette.color(QPalette::Button);
    case clBtnShadow: return palette.color(QPalette::Dark);
    case clBtnHighlight: return palette.color(QPalette::Light);
    case clWindowText: return palette.color(QPalette::WindowText);
    default: return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  }
}

TKeyPress ToKeyPress(const QKeyEvent& event) {
  TKeyPress key;
  const Qt::KeyboardModifiers mods = event.modifiers();
  key.Shift = mods & Qt::ShiftModifier;
  key.Alt = mods & Qt::AltModifier;
  key.Control = mods & (Qt::ControlModifier | Qt::MetaModifier);
  switch (event.key()) {
    case Qt::Key_Tab: key.Key = TKey::Tab; break;
    case Qt::Key_Backtab: key.Key = TKey::Tab, key.Shift = true; break;
    case Qt::Key_Left: key.Key = TKey::Left; break;
    case Qt::Key_Right: key.Key = TKey::Right; break;
    case Qt::Key_Up: key.Key = TKey::Up; break;
    case Qt::Key_Down: key.Key = TKey::Down; break;
    case Qt::Key_Escape: key.Key = TKey::Escape; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key.Key = TKey::Return; break;
    case Qt::Key_Space: key.Key = TKey::Space; break;
    default:
      if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
        key.Key = TKey::Letter;
        key.Letter = static_cast<char>('A' + (event.key() - Qt::Key_A));
      }
  }
  return key;
}

// ---- QtCanvas --------------------------------------------------------------------------------

void QtCanvas::FillRect(const TRect& rect, TColor color) {
  painter_.fillRect(rect.Left, rect.Top, rect.Width(), rect.Height(), ToQColor(color, palette_));
}

void QtCanvas::DrawLine(int x1, int y1, int x2, int y2, TColor color) {
  painter_.setPen(ToQColor(color, palette_));
  painter_.drawLine(x1, y1, x2, y2);
}

void QtCanvas::DrawBitmap(int x, int y, const TRgbImage& bitmap) {
  const QImage image(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Width * 4, QImage::Format_RGB32);
  painter_.drawImage(x, y, image);
}

void QtCanvas::SetClipRect(const TRect& rect) {
  painter_.save();
  painter_.setClipRect(rect.Left, rect.Top, rect.Width(), rect.Height());
}

void QtCanvas::ResetClip() { painter_.restore(); }

// ---- QtWindowPeer ----------------------------------------------------------------------------

QtWindowPeer::~QtWindowPeer() {
  if (!QtLeftToTheSystem()) delete widget_;
}

void QtWindowPeer::SetVisible(bool visible) { widget_->setVisible(visible); }

void QtWindowPeer::SetFont(const TFont& font) {
  widget_->setFont(ToQFont(font));
  QPalette palette = widget_->palette();
  const QColor colour = ToQColor(font.Color(), palette);
  // A palette of its own gives a widget a style cache of its own: Qt's style caches what it draws
  // under the palette's key, so sixteen buttons with sixteen equal palettes draw their faces
  // sixteen times over. Only a colour the inherited palette lacks earns one.
  if (palette.color(QPalette::WindowText) == colour && palette.color(QPalette::ButtonText) == colour) return;
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::ButtonText, colour);
  widget_->setPalette(palette);
}

void QtWindowPeer::SetFocus(TFocusReason reason) {
  widget_->setFocus(reason == TFocusReason::Forward    ? Qt::TabFocusReason
                    : reason == TFocusReason::Backward ? Qt::BacktabFocusReason
                                                        : Qt::OtherFocusReason);
}

bool QtWindowPeer::HasFocus() const {
  const QWidget* focus = widget_->window()->focusWidget();
  return focus && (focus == widget_ || widget_->isAncestorOf(focus));
}

void QtControlPeer::SetParent(TWindowPeer* parent) {
  Widget()->setParent(parent ? QtPeer(parent)->Client() : nullptr);
  // The form sees the keys of its controls first (Tab, the arrows).
  if (parent)
    if (auto* window = dynamic_cast<FormWindow*>(Widget()->window())) Widget()->installEventFilter(window);
}

// ---- the form --------------------------------------------------------------------------------

QtFormPeer::QtFormPeer(TFormEvents& form) : QtWindowPeer(new FormWindow(form)), surface_(new FormSurface(form)) {
  Window()->setCentralWidget(surface_);
  // Holds the focus when no control does; Tab from there goes to the first tab stop.
  surface_->setFocusPolicy(Qt::TabFocus);
  surface_->setAttribute(Qt::WA_OpaquePaintEvent);
  surface_->installEventFilter(Window());
}

void QtFormPeer::SetFont(const TFont& font) {
  surface_->setFont(ToQFont(font));
  surface_->update();
}

void QtFormPeer::SetFrame(const TFrame& frame) {
  QWidget* window = Widget();
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (frame.SystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (frame.Minimize) flags |= Qt::WindowMinimizeButtonHint;
  if (frame.Maximize) flags |= Qt::WindowMaximizeButtonHint;
  window->setWindowFlags(flags);
  // A frame that cannot be resized keeps the size of its menu bar and client area.
  window->layout()->setSizeConstraint(frame.Sizeable ? QLayout::SetDefaultConstraint : QLayout::SetFixedSize);
}

void QtFormPeer::SetFramePosition(int left, int top) {
  corner_ = QPoint(left, top);
  if (QWindow* window = Widget()->windowHandle()) window->setFramePosition(corner_);
  else Widget()->move(corner_);
}

void QtFormPeer::SetVisible(bool visible) {
  QWidget* window = Widget();
  const bool first = visible && !window->windowHandle();
  if (first) {
    // Create the native window at its final size and give it the frame's position, so the window
    // manager places the frame, not the client area, at that point.
    window->adjustSize();
    window->winId();
    SetFramePosition(corner_.x(), corner_.y());
    KeepOnScreen();
  }
  window->setVisible(visible);
  if (first) PrepareFirstFrame();
}

// Where the frame at its place would run off the screen's work area (on a laptop's 768 rows the
// bottom row of tiles would), it moves up and left just enough to lie wholly on it; where it fits
// it stays exactly where it was put. Only on X11: a Wayland compositor places windows itself. The
// window manager is asked for its frame only where the window comes near the work area's edge.
void QtFormPeer::KeepOnScreen() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  QWidget* window = Widget();
  const QRect work = window->screen()->availableGeometry();
  constexpr int kRoomForAFrame = 64;
  const QRect client(corner_, window->size());
  if (client.right() + kRoomForAFrame <= work.right() && client.bottom() + kRoomForAFrame <= work.bottom()) return;
  const QMargins frame = X11FrameExtents(window).value_or(QMargins());
  const int width = window->width() + frame.left() + frame.right(), height = window->height() + frame.top() + frame.bottom();
  const QPoint kept(std::max(work.left(), std::min(corner_.x(), work.left() + work.width() - width)),
                    std::max(work.top(), std::min(corner_.y(), work.top() + work.height() - height)));
  if (kept == corner_) return;
  // The widget's own place first: showing the window applies it to the native window again.
  window->move(kept);
  window->windowHandle()->setFramePosition(kept);
}

// A new window waits some milliseconds for the window manager (or the compositor) to frame and map
// it, and Qt paints nothing before that. Meanwhile the client area is drawn once off screen, so
// that what the first frame needs is ready when it is painted: the pictures decoded and scaled,
// and the buttons' captions shaped and rasterised in their font.
void QtFormPeer::PrepareFirstFrame() {
  // At the window's own pixel ratio, so that the very glyphs the first frame draws are made.
  const qreal ratio = surface_->devicePixelRatioF();
  QImage scratch(surface_->size() * ratio, QImage::Format_RGB32);
  scratch.setDevicePixelRatio(ratio);
  surface_->render(&scratch, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  QPainter painter(&scratch);
  for (const QPushButton* button : surface_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
    if (button->isHidden()) continue;
    painter.setFont(button->font());
    painter.drawText(button->geometry(), Qt::AlignCenter, button->text());
  }
}

namespace {

// The icon at each size a desktop shows it: title bars and task bars (16 to 32 pixels at scales of
// 100 to 200 %), switchers and docks (48 to 256), each drawn at the very size asked for, when it is
// asked for, and kept by no one but the window system it is handed to.
class DrawnIcon : public QIconEngine {
 public:
  explicit DrawnIcon(TIconDrawing icon) : icon_(icon) {}
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    if (side <= 0) return {};
    const TRgbImage image = icon_(side);
    // Its own pixels: `image` goes.
    return QPixmap::fromImage(QImage(image.Pixels.data(), side, side, side * 4, QImage::Format_RGB32).copy());
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {96, 96}, {128, 128}, {256, 256}};
  }
  QIconEngine* clone() const override { return new DrawnIcon(*this); }

 private:
  TIconDrawing icon_;
};

}  // namespace

void QtFormPeer::SetIcon(TIconDrawing icon) { Window()->SetIcon(QIcon(new DrawnIcon(icon))); }

// Handing the window system the icon at every size takes milliseconds (X11's window manager reads
// them all as it maps the window), which the first frame does not need: a window not painted yet
// gets it once it has been (or once it is shown minimised, where the task bar shows it at once).
void FormWindow::SetIcon(const QIcon& icon) {
  if (painted_ || (isVisible() && isMinimized())) return setWindowIcon(icon);
  icon_ = icon;
}

void FormWindow::HandIconOver() {
  if (icon_.isNull()) return;
  setWindowIcon(icon_);
  icon_ = QIcon();
}

void QtFormPeer::SetMenu(TMenuBarPeer* menu) {
  Window()->setMenuBar(menu ? static_cast<QtMenuBarPeer*>(menu)->Bar() : nullptr);
}

// The window's entry on the task bar shows its icon name (the title bar keeps the caption).
void QtFormPeer::CreateTaskBarEntry(const String& name) {
  Widget()->setWindowIconText(ToQString(name));
  SetX11IconName(Widget(), name);
}

void FormWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (isMinimized()) HandIconOver();
  form_.Shown(isMinimized());
}

void FormWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isVisible()) form_.Shown(isMinimized());
  if (event->type() == QEvent::ActivationChange) form_.Activated(isActiveWindow());
}

void FormWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) form_.Closed();
}

// Qt's own focus chain is not the form's: its moves go through the form's Tab rule.
bool FormWindow::focusNextPrevChild(bool next) {
  TKeyPress tab;
  tab.Key = TKey::Tab;
  tab.Shift = !next;
  form_.KeyPressed(tab);
  return true;
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  // The client area's first painting on screen (not the one off screen before the window maps).
  if (event->type() == QEvent::Paint && !painted_ && watched == centralWidget() && windowHandle() &&
      windowHandle()->isExposed()) {
    painted_ = true;  // the icon follows once this frame has been put on the screen
    QMetaObject::invokeMethod(this, &FormWindow::HandIconOver, Qt::QueuedConnection);
  }
  if (event->type() == QEvent::KeyPress && form_.KeyPressed(ToKeyPress(*static_cast<QKeyEvent*>(event)))) return true;
  return QMainWindow::eventFilter(watched, event);
}

void FormSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QtCanvas canvas(painter, palette());
  form_.Paint(canvas);
}

// ---- push buttons, the tool bar strip --------------------------------------------------------

QtButtonPeer::QtButtonPeer(TButtonEvents& button) : QtControlPeer(new PushButton(button)) {
  // Drawn as a dialog's buttons are (the form takes Enter before the button sees it).
  Button()->setAutoDefault(true);
  QObject::connect(Button(), &QAbstractButton::clicked, Button(), [&button] { button.Clicked(); });
}

// Reported before Qt draws the focus, so that the default state the toolkit sets is drawn with it.
void PushButton::focusInEvent(QFocusEvent* event) {
  button_.FocusChanged(true);
  QPushButton::focusInEvent(event);
}

void PushButton::focusOutEvent(QFocusEvent* event) {
  button_.FocusChanged(false);
  QPushButton::focusOutEvent(event);
}

ToolStrip::ToolStrip(TPaintEvents& toolBar) : toolBar_(toolBar) {
  // The arrow keys stop here, Tab does not (the form sees to that).
  setFocusPolicy(Qt::ClickFocus);
}

void ToolStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QtCanvas canvas(painter, palette());
  toolBar_.Paint(canvas);
  if (hasFocus()) DrawFocusMark(painter, rect().adjusted(2, 3, -2, -3), palette());
}

namespace {
// t to the power 2.4, for t in (0, 1]: t squared times the fifth root of that square, within a few
// ulps of std::pow. Worked out here because pow's code and tables lie in pages of libm that nothing
// else reads at start-up: the first frame's focused button, the first to ask, brought some 0.2 MiB
// of them into the resident set.
double PowerTwoPointFour(double t) {
  const double square = t * t;
  // Newton's steps for root^5 = square, from above the root, come down to it without overshooting:
  // the first that no longer comes down ends them.
  double root = 1.0;
  for (;;) {
    const double fourth = root * root * root * root;
    const double next = (4.0 * root + square / fourth) / 5.0;
    if (next >= root) break;
    root = next;
  }
  return square * root;
}

// WCAG's relative luminance of a colour, and the contrast of two.
double Luminance(const QColor& colour) {
  const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : PowerTwoPointFour((c + 0.055) / 1.055); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace

bool FocusMarkStyle::FaintFocusFrame(const QPalette& palette) {
  // Fusion frames a focused button in the highlight darkened by a fifth, no lighter than a value
  // of 160.
  QColor frame = palette.color(QPalette::Highlight).darker(125);
  if (frame.value() > 160) frame.setHsv(frame.hue(), frame.saturation(), 160);
  return Contrast(frame, palette.color(QPalette::Button)) < 3.0;
}

void FocusMarkStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element == CE_PushButton && (option->state & State_HasFocus) && FaintFocusFrame(option->palette))
    DrawFocusMark(*painter, option->rect.adjusted(4, 4, -5, -5), option->palette);
}

void DrawFocusMark(QPainter& painter, const QRect& rect, const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Every other pixel along the edges, as GDI's DrawFocusRect sets them.
  const QColor colour = palette.color(QPalette::ButtonText);
  for (int x = rect.left(); x <= rect.right(); x += 2) {
    painter.fillRect(x, rect.top(), 1, 1, colour);
    painter.fillRect(x, rect.bottom(), 1, 1, colour);
  }
  for (int y = rect.top(); y <= rect.bottom(); y += 2) {
    painter.fillRect(rect.left(), y, 1, 1, colour);
    painter.fillRect(rect.right(), y, 1, 1, colour);
  }
  painter.restore();
}

// ---- menus -----------------------------------------------------------------------------------

QtMenuItemPeer::QtMenuItemPeer(TMenuItemEvents& item) : action_(new QAction) {
  QObject::connect(action_, &QAction::triggered, action_, [&item] { item.Chosen(); });
}

QtMenuItemPeer::~QtMenuItemPeer() {
  if (QtLeftToTheSystem()) return;
  delete submenu_;
  delete action_;
}

void QtMenuItemPeer::Add(TMenuItemPeer* item) {
  if (!submenu_) {
    submenu_ = new QMenu;
    action_->setMenu(submenu_);
  }
  submenu_->addAction(static_cast<QtMenuItemPeer*>(item)->Action());
}
