// The Qt back end: the window system's start and end, the screen, the message loop, and the
// peers it makes for the toolkit.
#include <QAccessibleWidget>
#include <QApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "platform/dialogs.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/x11.h"

TModalResult ShowQtMessageDialog(const TMessageDialog& dialog);

// The window's icon name, which task bars show (the title bar keeps the caption).
void QtFormPeer::SetTaskBarName(const String& name) {
  Widget()->setWindowIconText(ToQString(name));
  SetX11IconName(Widget(), name);
}

namespace {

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
  return nullptr;
}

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

class QtBackend : public TBackend {
 public:
  ~QtBackend() override {
    // Qt cannot be shut down this late (its own globals may be gone): whoever started it should
    // have finalized. Leave it to the operating system rather than crash.
    if (qt_) (void)qt_.release();
  }

  void Initialize() override {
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

  void Finalize() override { qt_.reset(); }
  void Run() override { QApplication::exec(); }

  int ScreenPixelsPerInch() const override {
    const QScreen* primary = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return primary ? qRound(primary->logicalDotsPerInchY()) : 96;
  }

  int TextHeight(const TFont& font, const String& text) const override {
    return QFontMetrics(ToQFont(font)).size(0, ToQString(text)).height();
  }

  std::unique_ptr<TFormPeer> CreateForm(TForm& form) override { return std::make_unique<QtFormPeer>(form); }
  std::unique_ptr<TWindowPeer> CreateButton(TButton& button) override { return std::make_unique<QtButtonPeer>(button); }
  std::unique_ptr<TWindowPeer> CreateToolBar(TToolBar& toolBar) override {
    return std::make_unique<QtWindowPeer>(new ToolStrip(toolBar));
  }
  std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItem& item) override { return std::make_unique<QtMenuItemPeer>(item); }
  std::unique_ptr<TMenuBarPeer> CreateMenuBar() override { return std::make_unique<QtMenuBarPeer>(); }
  TModalResult ShowMessageDialog(const TMessageDialog& dialog) override { return ShowQtMessageDialog(dialog); }

 private:
  std::unique_ptr<QApplication> qt_;
};

}  // namespace

TBackend& Backend() {
  static QtBackend backend;
  return backend;
}
