// The Qt widgets behind the toolkit's controls (private to the platform layer).
#pragma once

#include <QFont>
#include <QMainWindow>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "platform/controls.h"
#include "platform/forms.h"

QString ToQString(const String& text);
QFont ToQFont(const TFont& font);
QColor ToQColor(TColor color, const QPalette& palette);

// The form's top-level window: frame, activation, the menu bar and keyboard navigation.
class FormWindow : public QMainWindow {
 public:
  explicit FormWindow(TForm* form) : form_(form) {}
  TForm* Form() const { return form_; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  TForm* form_;
};

// The form's client area: paints the colour and the picture-like controls beneath the children.
class FormSurface : public QWidget {
 public:
  explicit FormSurface(TForm* form) : form_(form) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TForm* form_;
};

// A push button that is drawn as the default button while it has the focus.
class PushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

class ToolStrip : public QWidget {
 public:
  ToolStrip();

 protected:
  void paintEvent(QPaintEvent* event) override;
};
