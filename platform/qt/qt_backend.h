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
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <memory>

#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/menus.h"

QString ToQString(const String& text);
QFont ToQFont(const TFont& font);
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

// A control's widget, owned by the peer (the control takes its children out before it goes).
class QtWindowPeer : public virtual TWindowPeer {
 public:
  explicit QtWindowPeer(QWidget* widget) : widget_(widget) {}
  ~QtWindowPeer() override;
  QWidget* Widget() const { return widget_; }
  // Where child controls live: the widget itself unless a subclass says otherwise.
  virtual QWidget* Client() const { return widget_; }

  void SetParent(TWindowPeer* parent) override;
  void SetBounds(const TRect& bounds) override { widget_->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height()); }
  void SetVisible(bool visible) override;
  void SetText(const String&) override {}
  void SetFont(const TFont& font) override;
  void SetFocus(TFocusReason reason) override;
  bool HasFocus() const override;
  bool Enabled() const override { return widget_->isEnabled(); }
  void Invalidate(const TRect& rect) override { Client()->update(rect.Left, rect.Top, rect.Width(), rect.Height()); }

 private:
  QWidget* widget_;
};

// The form's top-level window: frame, activation, the menu bar and keyboard navigation.
class FormWindow : public QMainWindow {
 public:
  explicit FormWindow(TForm& form) : form_(form) {}
  TForm& Form() const { return form_; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  TForm& form_;
};

// The form's client area: the form paints its colour and the picture-like controls there,
// beneath the children.
class FormSurface : public QWidget {
 public:
  explicit FormSurface(TForm& form) : form_(form) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TForm& form_;
};

class QtFormPeer : public QtWindowPeer, public TFormPeer {
 public:
  explicit QtFormPeer(TForm& form);
  QWidget* Client() const override { return surface_; }
  FormWindow* Window() const { return static_cast<FormWindow*>(Widget()); }

  void SetBounds(const TRect&) override {}
  void SetVisible(bool visible) override;
  void SetText(const String& text) override { Widget()->setWindowTitle(ToQString(text)); }
  void SetFont(const TFont& font) override;
  bool HasFocus() const override { return Widget()->window()->focusWidget() == surface_; }
  void SetFocus(TFocusReason) override { surface_->setFocus(Qt::OtherFocusReason); }

  void SetClientSize(int width, int height) override { surface_->setFixedSize(width, height); }
  void SetFrame(const TFrame& frame) override;
  void SetFramePosition(int left, int top) override;
  void SetIcon(const char* const* xpm) override { Widget()->setWindowIcon(QIcon(QPixmap(xpm))); }
  void SetMenu(TMenuBarPeer* menu) override;
  void SetTaskBarName(const String& name) override;
  void FocusClient() override { surface_->setFocus(Qt::OtherFocusReason); }
  void Close() override { Widget()->close(); }

 private:
  FormSurface* surface_;
  QPoint corner_;
};

// A push button that is drawn as the default button while it has the focus.
class PushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

class QtButtonPeer : public QtWindowPeer {
 public:
  explicit QtButtonPeer(TButton& button);
  void SetText(const String& text) override { static_cast<QPushButton*>(Widget())->setText(ToQString(text)); }
};

class ToolStrip : public QWidget {
 public:
  explicit ToolStrip(TToolBar& toolBar);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TToolBar& toolBar_;
};

class QtMenuItemPeer : public TMenuItemPeer {
 public:
  explicit QtMenuItemPeer(TMenuItem& item);
  ~QtMenuItemPeer() override;
  QAction* Action() const { return action_; }
  void SetCaption(const String& caption) override { action_->setText(ToQString(caption)); }
  void Add(TMenuItemPeer* item) override;

 private:
  QAction* action_;
  QMenu* submenu_ = nullptr;
};

class QtMenuBarPeer : public TMenuBarPeer {
 public:
  QtMenuBarPeer() : bar_(new QMenuBar) {}
  ~QtMenuBarPeer() override { delete bar_; }
  QMenuBar* Bar() const { return bar_; }
  void Add(TMenuItemPeer* item) override { bar_->addAction(static_cast<QtMenuItemPeer*>(item)->Action()); }

 private:
  QMenuBar* bar_;
};

// The Qt side of a peer that this back end made.
inline QtWindowPeer* QtPeer(TWindowPeer* peer) { return dynamic_cast<QtWindowPeer*>(peer); }

// For tests of this back end: the widgets behind the toolkit's objects.
inline QWidget* QtWidget(const TWinControl* control) { return QtPeer(control->Peer())->Widget(); }
inline QWidget* QtClient(const TWinControl* control) { return QtPeer(control->Peer())->Client(); }
inline QAction* QtAction(const TMenuItem* item) { return static_cast<QtMenuItemPeer*>(item->Peer())->Action(); }
inline QMenuBar* QtMenuBar(const TForm* form) { return static_cast<QMainWindow*>(QtWidget(form))->menuBar(); }
