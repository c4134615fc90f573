// The Qt back end's own classes: the widgets behind the toolkit's peers and the conversions
// between the toolkit's values and Qt's (private to this back end, and to the tests that drive
// its widgets).
#pragma once

#include <QAction>
#include <QFont>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <future>
#include <memory>

#include "toolkit/backend.h"

// Whether the program ends without having finalized the back end (exit() from inside the message
// loop): Qt and its globals are left to the operating system, and no Qt object may be destroyed.
bool QtLeftToTheSystem();

QString ToQString(const String& text);
QColor ToQColor(TColor color, const QPalette& palette);
TKeyPress ToKeyPress(const QKeyEvent& event);

// The toolkit's canvas on a QPainter.
class QtCanvas : public TCanvas {
 public:
  QtCanvas(QPainter& painter, const QPalette& palette) : painter_(painter), palette_(palette) {}
  void FillRect(const TRect& rect, TColor color) override;
  void DrawLine(int x1, int y1, int x2, int y2, TColor color) override;
  void DrawBitmap(int x, int y, const TRgbImage& bitmap) override;
  void SetClipRect(const TRect& rect) override;
  void ResetClip() override;

 private:
  QPainter& painter_;
  const QPalette& palette_;
};

// A window's widget, owned by the peer (the control takes its children out before it goes).
class QtWindowPeer : public virtual TWindowPeer {
 public:
  explicit QtWindowPeer(QWidget* widget) : widget_(widget) {}
  ~QtWindowPeer() override;
  QWidget* Widget() const { return widget_; }
  // Where child controls live: the widget itself unless a subclass says otherwise.
  virtual QWidget* Client() const { return widget_; }

  void SetVisible(bool visible) override;
  void SetFont(const TFont& font) override;
  void SetFocus(TFocusReason reason) override;
  bool HasFocus() const override;
  void Invalidate(const TRect& rect) override { Client()->update(rect.Left, rect.Top, rect.Width(), rect.Height()); }

 private:
  QWidget* widget_;
};

// A control's widget inside a form.
class QtControlPeer : public QtWindowPeer, public virtual TControlPeer {
 public:
  using QtWindowPeer::QtWindowPeer;
  void SetParent(TWindowPeer* parent) override;
  void SetBounds(const TRect& bounds) override {
    Widget()->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  }
};

// The form's top-level window: frame, activation, closing, the menu bar, and the keys of the
// controls inside it, which the form sees first.
class FormWindow : public QMainWindow {
 public:
  explicit FormWindow(TFormEvents& form) : form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The window's icon, handed to the window system once the window has first been painted.
  void SetIcon(const QIcon& icon);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void HandIconOver();
  TFormEvents& form_;
  QIcon icon_;  // the icon not yet handed over
  bool painted_ = false;
};

// The form's client area: the form paints its colour and the picture-like controls there,
// beneath the children.
class FormSurface : public QWidget {
 public:
  explicit FormSurface(TFormEvents& form) : form_(form) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TFormEvents& form_;
};

class QtFormPeer : public QtWindowPeer, public TFormPeer {
 public:
  explicit QtFormPeer(TFormEvents& form);
  QWidget* Client() const override { return surface_; }
  FormWindow* Window() const { return static_cast<FormWindow*>(Widget()); }

  void SetVisible(bool visible) override;
  void SetText(const String& text) override { Widget()->setWindowTitle(ToQString(text)); }
  void SetFont(const TFont& font) override;
  bool HasFocus() const override { return Widget()->window()->focusWidget() == surface_; }
  void SetFocus(TFocusReason) override { surface_->setFocus(Qt::OtherFocusReason); }

  void SetClientSize(int width, int height) override { surface_->setFixedSize(width, height); }
  void SetFrame(const TFrame& frame) override;
  void SetFramePosition(int left, int top) override;
  void SetIcon(TIconDrawing icon) override;
  void SetMenu(TMenuBarPeer* menu) override;
  void CreateTaskBarEntry(const String& name) override;
  bool Active() const override { return Widget()->isActiveWindow(); }
  void Close() override { Widget()->close(); }

 private:
  void PrepareFirstFrame();
  void KeepOnScreen();

  FormSurface* surface_;
  QPoint corner_;
};

// A push button that reports where the focus goes.
class PushButton : public QPushButton {
 public:
  explicit PushButton(TButtonEvents& button) : button_(button) {}

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  TButtonEvents& button_;
};

class QtButtonPeer : public QtControlPeer, public TButtonPeer {
 public:
  explicit QtButtonPeer(TButtonEvents& button);
  QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }
  // Qt takes the access key as "&" marks.
  void SetText(const TCaption& caption) override { Button()->setText(ToQString(caption.Marked())); }
  void SetDefault(bool isDefault) override { Button()->setDefault(isDefault); }
};

// The tool bar strip, whose face the toolkit paints; focused, it shows the focus mark over it.
class ToolStrip : public QWidget {
 public:
  explicit ToolStrip(TPaintEvents& toolBar);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }

 private:
  TPaintEvents& toolBar_;
};

class QtToolBarPeer : public QtControlPeer, public TToolBarPeer {
 public:
  using QtControlPeer::QtControlPeer;
  // Its accessible name: what a screen reader reads for it.
  void SetName(const String& name) override { Widget()->setAccessibleName(ToQString(name)); }
};

// Qt's Fusion style, whose push buttons show their focus by a frame in a shade of the palette's
// highlight: in a dark or high-contrast palette it may come out close to the button's face. Where it
// would stand under 3:1 against the face, the focused button also shows the dotted rectangle of
// DrawFocusMark; in the other palettes (Fusion's own light one among them) it draws as Fusion does.
class FocusMarkStyle : public QProxyStyle {
 public:
  FocusMarkStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  // Whether Fusion's focus frame stands under 3:1 against the button face in `palette`.
  static bool FaintFocusFrame(const QPalette& palette);
};

// Draws the focus mark as a Windows push button does: a dotted rectangle in the caption's colour
// (`palette`'s ButtonText), just inside `rect`, which stands out on the button face in any palette.
void DrawFocusMark(QPainter& painter, const QRect& rect, const QPalette& palette);

class QtMenuItemPeer : public TMenuItemPeer {
 public:
  explicit QtMenuItemPeer(TMenuItemEvents& item);
  ~QtMenuItemPeer() override;
  QAction* Action() const { return action_; }
  void SetCaption(const TCaption& caption) override { action_->setText(ToQString(caption.Marked())); }
  void Add(TMenuItemPeer* item) override;

 private:
  QAction* action_;
  QMenu* submenu_ = nullptr;
};

class QtMenuBarPeer : public TMenuBarPeer {
 public:
  QtMenuBarPeer() : bar_(new QMenuBar) {}
  ~QtMenuBarPeer() override {
    if (!QtLeftToTheSystem()) delete bar_;
  }
  QMenuBar* Bar() const { return bar_; }
  void Add(TMenuItemPeer* item) override { bar_->addAction(static_cast<QtMenuItemPeer*>(item)->Action()); }

 private:
  QMenuBar* bar_;
};

// The Qt side of a peer that this back end made.
inline QtWindowPeer* QtPeer(TWindowPeer* peer) { return dynamic_cast<QtWindowPeer*>(peer); }

// The fonts (fonts.cpp): the window font's stand-in, Liberation Sans (Debian's fonts-liberation,
// whose metrics are those of the design's face), is carried inside the program.
QFont ToQFont(const TFont& font);
// The desktop's font for message boxes.
QFont MessageFont();
// fontconfig reads its configuration on a thread of its own, until the future is waited for.
// The thread reads the environment, so nothing may add to it meanwhile.
std::future<void> LoadFontConfiguration();
// Adds the stand-in and fills Qt's font database on a thread of its own.
// Precondition: the application object exists, and lives until the future is waited for.
std::future<void> FillFontDatabase();

// The modal message dialog (dialog.cpp) and what it measures.
TModalResult ShowQtMessageDialog(const TDialogLayout& layout, const TDialogEvents& events, QWidget* owner);
TSize QtMessageTextSize(const std::vector<String>& lines, int wrapWidth);
TSize QtMessageButtonSize(const TCaption& caption);
