// Forms, the screen and the application object on Qt.
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <xcb/xcb.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/forms.h"
#include "platform/qt_widgets.h"

// ---- TForm -----------------------------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, new FormWindow(this)), surface_(new FormSurface(this)) {
  auto* window = static_cast<FormWindow*>(Handle());
  window->setCentralWidget(surface_);
  // Holds the focus when no control does; Tab from there goes to the first tab stop.
  surface_->setFocusPolicy(Qt::TabFocus);
  surface_->setAttribute(Qt::WA_OpaquePaintEvent);
  surface_->installEventFilter(window);
  SetVisible(false);
  ApplyFrame();
  ApplyFont();
}

TForm::~TForm() {
  // The components' widgets live inside the window: they go first.
  DestroyComponents();
}

QWidget* TForm::ClientHandle() const { return surface_; }

void TForm::SetClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  surface_->setFixedSize(width, height);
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


void TForm::SetColor(TColor color) {
  color_ = color;
  surface_->update();
}

void TForm::SetMenu(TMainMenu* menu) {
  menu_ = menu;
  static_cast<QMainWindow*>(Handle())->setMenuBar(menu ? menu->Bar() : nullptr);
}

void TForm::SetIcon(const char* const* xpm) { Handle()->setWindowIcon(QIcon(QPixmap(xpm))); }

void TForm::ApplyFrame() {
  QWidget* window = Handle();
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (borderIcons_.contains(biSystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (borderIcons_.contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
  if (borderIcons_.contains(biMaximize) && borderStyle_ == bsSizeable) flags |= Qt::WindowMaximizeButtonHint;
  window->setWindowFlags(flags);
  // A single frame cannot be resized: the window keeps the size of its menu bar and client area.
  window->layout()->setSizeConstraint(borderStyle_ == bsSingle ? QLayout::SetFixedSize : QLayout::SetDefaultConstraint);
}

void TForm::BoundsChanged() {
  const QPoint corner(std::max(0, Left()), std::max(0, Top()));
  if (QWindow* window = Handle()->windowHandle()) window->setFramePosition(corner);
  else Handle()->move(corner);
}

void TForm::CaptionChanged() { Handle()->setWindowTitle(ToQString(Caption())); }

void TForm::VisibleChanged() {
  if (Visible() && !Handle()->windowHandle()) {
    // Create the native window at its final size and give it the frame's position, so the window
    // manager places the frame, not the client area, at that point.
    Handle()->adjustSize();
    Handle()->winId();
    BoundsChanged();
  }
  Handle()->setVisible(Visible());
}

void TForm::ApplyFont() {
  surface_->setFont(ToQFont(Font()));
  surface_->update();
}

void TForm::Show() { SetVisible(true); }

void TForm::Close() { Handle()->close(); }

TWinControl* TForm::ActiveControl() const {
  const QWidget* focus = Handle()->focusWidget();
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* control = dynamic_cast<TWinControl*>(Controls(i)); control && control->Handle() == focus) return control;
  return nullptr;
}

void TForm::SelectNext(TWinControl* current, bool forward, bool tabStopsOnly) {
  std::vector<TWinControl*> order;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* control = dynamic_cast<TWinControl*>(Controls(i))) order.push_back(control);
  std::stable_sort(order.begin(), order.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  const int n = static_cast<int>(order.size());
  const auto found = std::find(order.begin(), order.end(), current);
  int index = found == order.end() ? (forward ? -1 : n) : static_cast<int>(found - order.begin());
  for (int step = 0; step < n; ++step) {
    index = ((forward ? index + 1 : index - 1) % n + n) % n;
    TWinControl* candidate = order[static_cast<std::size_t>(index)];
    if (candidate == current) return;
    if (candidate->CanFocus() && (!tabStopsOnly || candidate->TabStop())) {
      candidate->Handle()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

int TForm::TextHeight(const String& text) const {
  return QFontMetrics(ToQFont(Font())).size(0, ToQString(text)).height();
}

void TForm::ScaleToScreen(int pixelsPerInch) {
  constexpr int designedPixelsPerInch = 96, designedTextHeight = 13;
  if (pixelsPerInch != designedPixelsPerInch)
    Font().SetHeight(MulDiv(Font().Height(), pixelsPerInch, designedPixelsPerInch));
  const int measured = TextHeight("0");
  if (measured == designedTextHeight) return;
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->ScaleBy(measured, designedTextHeight);
  // Last, so that aligned controls (the tool bar strip) take the new width.
  SetClientSize(MulDiv(clientWidth_, measured, designedTextHeight), MulDiv(clientHeight_, measured, designedTextHeight));
}

void TForm::FirstActivation() {
  activated_ = true;
  SelectNext(nullptr, true, true);
  CallHandler(OnActivate, this);
}

// ---- FormWindow, FormSurface -----------------------------------------------------------------

void FormWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!form_->Activated() && !isMinimized()) form_->FirstActivation();
}

void FormWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && !form_->Activated() && isVisible() && !isMinimized())
    form_->FirstActivation();
}

bool FormWindow::focusNextPrevChild(bool next) {
  form_->SelectNext(form_->ActiveControl(), next, true);
  return true;
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (mods != Qt::NoModifier) return false;
  switch (key->key()) {
    case Qt::Key_Tab:
      form_->SelectNext(form_->ActiveControl(), !(key->modifiers() & Qt::ShiftModifier), true);
      return true;
    case Qt::Key_Backtab:
      form_->SelectNext(form_->ActiveControl(), false, true);
      return true;
    // The arrows also stop on controls that are not tab stops.
    case Qt::Key_Right:
    case Qt::Key_Down:
      form_->SelectNext(form_->ActiveControl(), true, false);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
      form_->SelectNext(form_->ActiveControl(), false, false);
      return true;
    default:
      return false;
  }
}

void FormSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(form_->Color(), palette()));
  form_->PaintGraphicControls(painter);
}

// A screen reader sees only the controls that show: a hidden tile (the gap) is not on the board.
namespace {
class SurfaceAccessible : public QAccessibleWidget {
 public:
  explicit SurfaceAccessible(QWidget* surface) : QAccessibleWidget(surface, QAccessible::Client) {}
  int childCount() const override { return static_cast<int>(Showing().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> showing = Showing();
    return index >= 0 && index < showing.size() ? QAccessible::queryAccessibleInterface(showing[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? static_cast<int>(Showing().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
  }

 private:
  QList<QWidget*> Showing() const {
    QList<QWidget*> showing;
    for (QObject* o : widget()->children())
      if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !w->isHidden()) showing << w;
    return showing;
  }
};

QAccessibleInterface* SurfaceAccessibleFactory(const QString&, QObject* object) {
  if (auto* surface = dynamic_cast<FormSurface*>(object)) return new SurfaceAccessible(surface);
  return nullptr;
}
}  // namespace

// ---- TScreen ---------------------------------------------------------------------------------

namespace {
TScreen screen;
TApplication application;
}  // namespace
TScreen* const Screen = &screen;
TApplication* const Application = &application;

int TScreen::PixelsPerInch() const {
  if (testPixelsPerInch_) return testPixelsPerInch_;
  const QScreen* primary = qApp ? QGuiApplication::primaryScreen() : nullptr;
  return primary ? qRound(primary->logicalDotsPerInchY()) : 96;
}

int TScreen::Width() const {
  const QScreen* primary = qApp ? QGuiApplication::primaryScreen() : nullptr;
  return primary ? primary->geometry().width() : 0;
}

int TScreen::Height() const {
  const QScreen* primary = qApp ? QGuiApplication::primaryScreen() : nullptr;
  return primary ? primary->geometry().height() : 0;
}

// ---- TApplication ----------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  // Qt cannot be shut down this late (its own globals may be gone): whoever started it
  // should have called Finalize. Leave it to the operating system rather than crash.
  if (qt_) (void)qt_.release();
}

void TApplication::Finalize() {
  DestroyComponents();
  mainForm_ = nullptr;
  qt_.reset();
}

namespace {
// While Qt starts its window system: a failure there is fatal inside Qt (it aborts and may dump
// core, after several lines of its own). Hold Qt's platform messages back, and if the start fails
// say in one line what is missing, then leave with an error.
QtMessageHandler previousHandler = nullptr;
bool noDisplay = false;
QString platformMessage;

void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (context.category && QByteArray(context.category).startsWith("qt.qpa")) {
      noDisplay = noDisplay || message.contains(QLatin1String("could not connect to display"));
      platformMessage = message;
    } else if (previousHandler) {
      previousHandler(type, context, message);
    }
    return;
  }
  const QByteArray display = qgetenv("DISPLAY");
  if (noDisplay || display.isEmpty())
    std::fprintf(stderr,
                 "zorvanka: cannot open the display%s%s: run Zorvanka inside a graphical session, or set DISPLAY "
                 "to a running X server\n",
                 display.isEmpty() ? " (DISPLAY is not set)" : " ", display.constData());
  else
    std::fprintf(stderr, "zorvanka: cannot start the window system: %s\n",
                 qPrintable((platformMessage.isEmpty() ? message : platformMessage).simplified()));
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}
}  // namespace

void TApplication::Initialize() {
  if (qApp) return;
  // Forms lay themselves out for the screen's real pixel density; Qt must not scale them again.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // The program reads no command line: Qt sees only the program's name.
  static int argc = 1;
  static char name[] = "zorvanka";
  static char* argv[] = {name, nullptr};
  QApplication::setApplicationName(QStringLiteral("zorvanka"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.zorvanka.Zorvanka"));
  previousHandler = qInstallMessageHandler(StartupMessages);
  qt_ = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previousHandler);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QAccessible::installFactory(SurfaceAccessibleFactory);
}

void TApplication::AddForm(TForm* form) {
  if (!mainForm_) mainForm_ = form;
  form->ScaleToScreen(Screen->PixelsPerInch());
}

namespace {
// The task bar names a window by its icon name: there the application's title stands, while the
// title bar keeps the form's caption. X11 only (elsewhere the desktop entry names the program).
void SetTaskBarName(QWidget* window, const String& title) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !window->windowHandle()) return;
  xcb_connection_t* connection = x11->connection();
  // Both names asked for at once: one round trip to the X server before the first frame, not two.
  auto ask = [connection](const char* name) {
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  };
  auto answer = [connection](xcb_intern_atom_cookie_t cookie) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
  };
  const xcb_intern_atom_cookie_t iconName = ask("_NET_WM_ICON_NAME"), utf8String = ask("UTF8_STRING");
  const xcb_atom_t iconNameAtom = answer(iconName), utf8StringAtom = answer(utf8String);
  const QByteArray utf8 = ToQString(title).toUtf8();
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, iconNameAtom, utf8StringAtom, 8,
                      static_cast<std::uint32_t>(utf8.size()), utf8.constData());
  const QByteArray latin1 = ToQString(title).toLatin1();
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(latin1.size()), latin1.constData());
  xcb_flush(connection);
}
}  // namespace

int TApplication::Run() {
  if (!mainForm_) return 0;
  mainForm_->Show();
  SetTaskBarName(mainForm_->Handle(), title_);
  const int code = QApplication::exec();
  Finalize();
  return code;
}
