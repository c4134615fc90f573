// The Qt back end: the window system's start and end, the screen, the message loop, and the
// peers it makes for the toolkit.
#include <QAccessibleWidget>
#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "backends/qt/qt_backend.h"

namespace {

bool qtLeft = false;

// A screen reader sees only the controls that show: a hidden tile (the gap) is not on the board.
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
  // The strip reads as a tool bar, by its accessible name (its caption).
  if (auto* strip = dynamic_cast<ToolStrip*>(object)) return new QAccessibleWidget(strip, QAccessible::ToolBar);
  return nullptr;
}

// While Qt starts its window system: a failure there is fatal inside Qt (it aborts and may dump
// core, after several lines of its own). Hold Qt's platform messages back, and if the start fails
// say in one line what is missing (WindowSystemFailed, which ends the program).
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
    DisplayUnavailable(display.toStdString());
  WindowSystemFailed("cannot start the window system: " +
                     (platformMessage.isEmpty() ? message : platformMessage).simplified().toStdString());
}

// Asked from outside to end (SIGTERM at a session's end or from kill, SIGINT from a terminal's
// Ctrl+C, SIGHUP when the terminal goes), the program closes its windows as their close boxes
// would, so that it ends through its own close path (exit status 0) rather than dying in the
// middle of whatever it does. The handler only writes a byte; the message loop does the rest.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
int endPipe[2] = {-1, -1};

void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 0;
  (void)!write(endPipe[1], &byte, 1);
  errno = saved;
}

// The open dialog first (it answers as closed from its frame); the windows behind it once its
// loop has returned, since a form's close may end every loop that runs.
void CloseWindows() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
    QMetaObject::invokeMethod(qApp, &CloseWindows, Qt::QueuedConnection);
    return;
  }
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->close();
}

class QtBackend : public TBackend {
 public:
  ~QtBackend() override {
    // Qt cannot be shut down this late (its own globals may be gone): whoever started it should
    // have finalized. Leave it to the operating system rather than crash; so too the widgets of
    // the forms still there, which go after this. That is how the program ends when Qt itself calls
    // exit() from inside the message loop, as it does when its X11 connection breaks (the server
    // died, the session ended, a forwarded connection dropped).
    if (qt_) {
      (void)qt_.release();
      qtLeft = true;
    }
  }

  void Initialize() override {
    if (qApp) return;
    // Forms lay themselves out for the screen's real pixel density; Qt must not scale them again.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // No control takes text, so no input method is needed: Qt would load one at start-up (and one
    // set by the desktop, such as IBus, would first connect to its daemon).
    qputenv("QT_IM_MODULE", "none");
    // While Qt starts its window system, fontconfig starts on a thread of its own; it is done
    // before Initialize returns, so that what the program does next may change the environment
    // (which the thread reads) again.
    const std::future<void> fonts = LoadFontConfiguration();
    // The program reads no command line: Qt sees only the program's name.
    static int argc = 1;
    static char name[] = "zorvanka";
    static char* argv[] = {name, nullptr};
    QApplication::setApplicationName(QStringLiteral("zorvanka"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zorvanka.Zorvanka"));
    previousHandler = qInstallMessageHandler(StartupMessages);
    qt_ = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    QApplication::setStyle(new FocusMarkStyle);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QAccessible::installFactory(SurfaceAccessibleFactory);
    // On X11 every plugin the program needs is loaded by now. Left to look further, Qt would load
    // every image format plugin on the way to the first frame (the menu bar asks the style for an
    // icon it shows only when the bar overflows); the pictures and the icon need none of them.
    // Wayland loads its shell and decoration plugins with the first window, so it keeps the paths.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) QCoreApplication::setLibraryPaths({});
    fonts.wait();
    fontDatabase_ = FillFontDatabase();
    CatchEndSignals();
  }

  void Finalize() override {
    if (fontDatabase_.valid()) fontDatabase_.wait();  // it uses the application object
    ReleaseEndSignals();
    qt_.reset();
  }
  void Run() override { QApplication::exec(); }
  // Only the toolkit's rule ends the loop (Qt's own would end it with the last window).
  void Quit() override { QCoreApplication::exit(0); }

  int ScreenPixelsPerInch() const override {
    const QScreen* primary = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return primary ? qRound(primary->logicalDotsPerInchY()) : 96;
  }

  // Qt's widgets keep their sizes in pixels: its high-DPI scaling is off (the forms fit
  // themselves), and the fonts alone grow with the screen.
  int ControlPixelsPerInch() const override { return 96; }

  bool DecodePicture(std::span<const unsigned char> jpeg, TRgbImage& image, std::string& error) const override {
    return DecodeJpegPicture(jpeg, image, error);
  }
  TSize ScreenSize() const override {
    const QScreen* primary = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return primary ? TSize{primary->geometry().width(), primary->geometry().height()} : TSize{};
  }

  int LineHeight(const TFont& font) const override {
    return QFontMetrics(ToQFont(font)).size(0, QStringLiteral("0")).height();
  }
  TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth) const override {
    return QtMessageTextSize(lines, wrapWidth);
  }
  TSize MessageButtonSize(const TCaption& caption) const override { return QtMessageButtonSize(caption); }

  std::unique_ptr<TFormPeer> CreateForm(TFormEvents& form) override { return std::make_unique<QtFormPeer>(form); }
  std::unique_ptr<TButtonPeer> CreateButton(TButtonEvents& button) override {
    return std::make_unique<QtButtonPeer>(button);
  }
  std::unique_ptr<TToolBarPeer> CreateToolBar(TPaintEvents& toolBar) override {
    return std::make_unique<QtToolBarPeer>(new ToolStrip(toolBar));
  }
  std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItemEvents& item) override {
    return std::make_unique<QtMenuItemPeer>(item);
  }
  std::unique_ptr<TMenuBarPeer> CreateMenuBar() override { return std::make_unique<QtMenuBarPeer>(); }
  TModalResult ShowMessageDialog(const TDialogLayout& layout, const TDialogEvents& events, TFormPeer* owner) override {
    return ShowQtMessageDialog(layout, events, owner ? QtPeer(owner)->Widget() : nullptr);
  }

 private:
  void CatchEndSignals() {
    if (pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // then the signals end it as by default
    endSignals_ = std::make_unique<QSocketNotifier>(endPipe[0], QSocketNotifier::Read);
    QObject::connect(endSignals_.get(), &QSocketNotifier::activated, [] {
      char bytes[16];
      while (read(endPipe[0], bytes, sizeof bytes) > 0) {
      }
      CloseWindows();
    });
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndSignals) sigaction(signal, &action, nullptr);
  }
  void ReleaseEndSignals() {
    if (!endSignals_) return;
    for (int signal : kEndSignals) std::signal(signal, SIG_DFL);
    endSignals_.reset();
    for (int& end : endPipe) close(std::exchange(end, -1));
  }

  std::unique_ptr<QApplication> qt_;
  std::future<void> fontDatabase_;
  std::unique_ptr<QSocketNotifier> endSignals_;
};

}  // namespace

bool QtLeftToTheSystem() { return qtLeft; }

TBackend& Backend() {
  static QtBackend backend;
  return backend;
}
