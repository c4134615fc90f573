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
#include "platform/forms.h"
#include "platform/qt_widgets.h"

namespace {

struct ButtonKind {
  TMsgDlgBtn button;
  const char* caption;
  TModalResult result;
};
constexpr ButtonKind kButtons[] = {
    {mbYes, "&Yes", mrYes}, {mbNo, "&No", mrNo}, {mbOK, "OK", mrOk}, {mbCancel, "Cancel", mrCancel}};

class MessageDialog : public QDialog {
 public:
  MessageDialog(QWidget* parent, const String& message, const TMsgDlgButtons& buttons);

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
  std::vector<QPushButton*> buttons_;
  std::vector<QChar> mnemonics_;
  TModalResult escape_ = mrCancel;
};

MessageDialog::MessageDialog(QWidget* parent, const String& message, const TMsgDlgButtons& buttons)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(ToQString(Application->Title()));
  setFont(QApplication::font("QMessageBoxLabel"));

  // The program's line breaks are single carriage returns.
  QString text = ToQString(message);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const QFontMetrics metrics(label->font());
  int widest = 0;
  for (const QString& line : text.split(QChar('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const int limit = screen->geometry().width() / 2;
  if (widest > limit) {  // only a line wider than half the screen wraps
    label->setWordWrap(true);
    label->setFixedWidth(limit);
  }

  auto* row = new QHBoxLayout;
  row->addStretch();
  for (const ButtonKind& kind : kButtons) {
    if (!buttons.contains(kind.button)) continue;
    auto* button = new QPushButton(QString::fromLatin1(kind.caption));
    const int result = kind.result;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    button->installEventFilter(this);
    row->addWidget(button);
    buttons_.push_back(button);
    const QString caption = button->text();
    const qsizetype amp = caption.indexOf(QChar('&'));
    mnemonics_.push_back(amp >= 0 && amp + 1 < caption.size() ? caption.at(amp + 1).toUpper() : QChar());
  }
  row->addStretch();
  int width = 75;
  for (QPushButton* button : buttons_) width = std::max(width, button->sizeHint().width());
  for (QPushButton* button : buttons_) button->setFixedWidth(width);

  // Esc answers with Cancel if there is one, else No, else OK.
  if (buttons.contains(mbCancel)) escape_ = mrCancel;
  else if (buttons.contains(mbNo)) escape_ = mrNo;
  else if (buttons.contains(mbOK)) escape_ = mrOk;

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
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
    done(escape_);
    return true;
  }
  // A button's letter answers with it, with or without Alt.
  if (mods == Qt::NoModifier || mods == Qt::AltModifier) {
    const QString typed = QKeySequence(key->key()).toString();
    for (std::size_t i = 0; i < buttons_.size(); ++i)
      if (!mnemonics_[i].isNull() && typed.size() == 1 && typed.at(0).toUpper() == mnemonics_[i]) {
        buttons_[i]->click();
        return true;
      }
  }
  if (mods != Qt::NoModifier || buttons_.empty()) return false;
  // The arrows move the focus between the buttons, going round.
  int step = 0;
  if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down) step = 1;
  if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up) step = -1;
  if (step == 0) return false;
  const auto focused = std::find(buttons_.begin(), buttons_.end(), focusWidget());
  const int n = static_cast<int>(buttons_.size());
  const int from = focused == buttons_.end() ? 0 : static_cast<int>(focused - buttons_.begin());
  buttons_[static_cast<std::size_t>(((from + step) % n + n) % n)]->setFocus(Qt::TabFocusReason);
  return true;
}

}  // namespace

TModalResult MessageDlg(const String& message, TMsgDlgType, const TMsgDlgButtons& buttons, int) {
  QWidget* owner = QApplication::activeWindow();
  if (!owner && Application->MainForm()) owner = Application->MainForm()->Handle();
  MessageDialog dialog(owner, message, buttons);
  return static_cast<TModalResult>(dialog.exec());
}
