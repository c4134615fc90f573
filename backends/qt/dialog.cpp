// The modal message dialog on QDialog (QMessageBox would answer the close box with "No"), its
// text and buttons placed where the toolkit's layout says.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "backends/qt/qt_backend.h"

namespace {

// The dialog's text as the dialog draws it; measuring and drawing go through the same label.
void SetUpLabel(QLabel& label, const std::vector<String>& lines, bool wrap) {
  label.setFont(MessageFont());
  label.setTextFormat(Qt::PlainText);
  label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label.setWordWrap(wrap);
  QStringList text;
  for (const String& line : lines) text << ToQString(line);
  label.setText(text.join(QChar('\n')));
}

class MessageDialog : public QDialog {
 public:
  MessageDialog(QWidget* parent, const TDialogLayout& layout, const TDialogEvents& events);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Closing from the frame (close box, system menu, Alt+F4) answers Cancel, never No.
  void reject() override { done(mrCancel); }
  // Centred on the screen once the size is final, just before the window appears.
  void showEvent(QShowEvent* event) override {
    move(screen()->geometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
  }

 private:
  const TDialogEvents& events_;
  std::vector<QPushButton*> buttons_;
};

QRect ToQRect(const TRect& rect) { return QRect(rect.Left, rect.Top, rect.Width(), rect.Height()); }

MessageDialog::MessageDialog(QWidget* parent, const TDialogLayout& layout, const TDialogEvents& events)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      events_(events) {
  setWindowTitle(ToQString(layout.Title));
  setFont(MessageFont());
  setFixedSize(layout.Client.Width, layout.Client.Height);

  auto* label = new QLabel(this);
  SetUpLabel(*label, layout.Lines, layout.WrapWidth > 0);
  label->setGeometry(ToQRect(layout.TextBounds));

  for (const TDialogLayout::Button& kind : layout.Buttons) {
    auto* button = new QPushButton(ToQString(kind.Caption.Marked()), this);
    button->setGeometry(ToQRect(kind.Bounds));
    const int result = kind.Result;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    button->installEventFilter(this);
    buttons_.push_back(button);
  }
  installEventFilter(this);

  if (!buttons_.empty()) {
    buttons_.front()->setDefault(true);
    buttons_.front()->setFocus();
  }
}

bool MessageDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto focused = std::find(buttons_.begin(), buttons_.end(), focusWidget());
  const int from = focused == buttons_.end() ? -1 : static_cast<int>(focused - buttons_.begin());
  const TDialogAction action = events_.KeyPressed(ToKeyPress(*static_cast<QKeyEvent*>(event)), from);
  switch (action.What) {
    case TDialogAction::Answer:
      done(action.Value);
      return true;
    case TDialogAction::Focus:
      buttons_[static_cast<std::size_t>(action.Value)]->setFocus(Qt::TabFocusReason);
      return true;
    default:
      return false;
  }
}

}  // namespace

TSize QtMessageTextSize(const std::vector<String>& lines, int wrapWidth) {
  QLabel label;
  SetUpLabel(label, lines, wrapWidth > 0);
  if (wrapWidth <= 0) return {label.sizeHint().width(), label.sizeHint().height()};
  return {wrapWidth, label.heightForWidth(wrapWidth)};
}

TSize QtMessageButtonSize(const TCaption& caption) {
  QPushButton button(ToQString(caption.Marked()));
  button.setFont(MessageFont());
  return {button.sizeHint().width(), button.sizeHint().height()};
}

TModalResult ShowQtMessageDialog(const TDialogLayout& layout, const TDialogEvents& events, QWidget* owner) {
  MessageDialog window(owner, layout, events);
  return static_cast<TModalResult>(window.exec());
}
