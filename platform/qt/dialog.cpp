// The modal message dialog on QDialog (QMessageBox would answer the close box with "No").
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/dialogs.h"
#include "platform/qt/qt_backend.h"

namespace {

class MessageDialog : public QDialog {
 public:
  MessageDialog(QWidget* parent, const TMessageDialog& dialog);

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
  const TMessageDialog& dialog_;
  std::vector<QPushButton*> buttons_;
};

MessageDialog::MessageDialog(QWidget* parent, const TMessageDialog& dialog)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      dialog_(dialog) {
  setWindowTitle(ToQString(dialog.Title()));
  setFont(QApplication::font("QMessageBoxLabel"));

  QStringList lines;
  for (const String& line : dialog.Lines()) lines << ToQString(line);
  auto* label = new QLabel(lines.join(QChar('\n')));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const QFontMetrics metrics(label->font());
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const int limit = screen->geometry().width() / 2;
  if (widest > limit) {  // only a line wider than half the screen wraps
    label->setWordWrap(true);
    label->setFixedWidth(limit);
  }

  auto* row = new QHBoxLayout;
  row->addStretch();
  for (const TMessageDialog::Button& kind : dialog.Buttons()) {
    auto* button = new QPushButton(ToQString(kind.Caption));
    const int result = kind.Result;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    button->installEventFilter(this);
    row->addWidget(button);
    buttons_.push_back(button);
  }
  row->addStretch();
  int width = 75;
  for (QPushButton* button : buttons_) width = std::max(width, button->sizeHint().width());
  for (QPushButton* button : buttons_) button->setFixedWidth(width);

  auto* column = new QVBoxLayout(this);
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->setContentsMargins(16, 16, 16, 12);
  column->setSpacing(16);
  column->addWidget(label);
  column->addLayout(row);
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
  const TMessageDialog::Action action = dialog_.KeyDown(ToKeyPress(*static_cast<QKeyEvent*>(event)), from);
  switch (action.What) {
    case TMessageDialog::Action::Answer:
      done(action.Value);
      return true;
    case TMessageDialog::Action::Focus:
      buttons_[static_cast<std::size_t>(action.Value)]->setFocus(Qt::TabFocusReason);
      return true;
    default:
      return false;
  }
}

}  // namespace

TModalResult ShowQtMessageDialog(const TMessageDialog& dialog) {
  QWidget* owner = QApplication::activeWindow();
  if (!owner && Application->MainForm()) owner = QtWidget(Application->MainForm());
  MessageDialog window(owner, dialog);
  return static_cast<TModalResult>(window.exec());
}
