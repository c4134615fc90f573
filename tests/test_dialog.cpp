// The win question: its bytes, what the dialog shows, its buttons, keys, placement and frame.
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <iconv.h>

#include "qt_fixture.h"
#include "game/texts.h"
#include "toolkit/dialogs.h"

namespace {
const QString kLines[] = {QStringLiteral(u"            Поздравляем!"), QStringLiteral(u"          Вы выиграли ! ! !"),
                          QStringLiteral(u"      Желаете продолжить?")};

// Opens the win question over a shown main window and hands the dialog to `look` before answering `key`.
TModalResult Ask(const std::function<void(QDialog*)>& look, Qt::Key key = Qt::Key_Escape) {
  DialogWatch watch([&](QDialog* dialog) {
    look(dialog);
    QTest::keyClick(dialog->focusWidget(), key);
  });
  return MessageDlg(WinText, {mbYes, mbNo});
}
}  // namespace

class TestDialog : public QObject {
  Q_OBJECT
 private slots:
  // The program holds the text in code page 1251 (78 bytes): the three lines joined by a lone CR,
  // byte for byte what the C library's converter makes of them.
  void textBytes() {
    QByteArray utf8 = (kLines[0] + '\r' + kLines[1] + '\r' + kLines[2]).toUtf8();
    QByteArray cp1251(utf8.size(), '\0');
    iconv_t converter = iconv_open("CP1251", "UTF-8");
    QVERIFY(converter != reinterpret_cast<iconv_t>(-1));
    char* from = utf8.data();
    char* to = cp1251.data();
    std::size_t left = static_cast<std::size_t>(utf8.size()), room = static_cast<std::size_t>(cp1251.size());
    const bool converted = iconv(converter, &from, &left, &to, &room) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    QVERIFY(converted);
    cp1251.truncate(static_cast<qsizetype>(to - cp1251.data()));
    QCOMPARE(cp1251.size(), 78);
    QCOMPARE(QByteArray::fromStdString(WinText), cp1251);
  }

  // The dialog shows the title, the three lines with their leading spaces in the desktop's
  // message-box font, and "&Yes" left of "&No".
  void whatItShows() {
    // A desktop's theme sets its message-box font where Qt keeps it for message boxes; this one
    // is neither the window's nor the general font, so the dialog can show only it.
    const QFont saved = QApplication::font("QMessageBoxLabel");
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 17), "QMessageBoxLabel");
    const auto restore = qScopeGuard([&] { QApplication::setFont(saved, "QMessageBoxLabel"); });
    Window window;
    QVERIFY(QTest::qWaitForWindowActive(QtWidget(window.form.get())));
    const TModalResult answer = Ask([&](QDialog* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Zorvanka"));
      const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
      QCOMPARE(labels.size(), 1);  // the text alone: no icon
      QCOMPARE(labels[0]->text(), kLines[0] + '\n' + kLines[1] + '\n' + kLines[2]);
      QCOMPARE(labels[0]->textFormat(), Qt::PlainText);
      QVERIFY(labels[0]->alignment() & Qt::AlignLeft);
      QVERIFY(!labels[0]->wordWrap());
      QCOMPARE(labels[0]->font().family(), QStringLiteral("DejaVu Serif"));
      QCOMPARE(labels[0]->font().pointSize(), 17);
      // Laid out for that font: the three lines fit the text's place.
      QVERIFY2(labels[0]->height() >= 3 * QFontMetrics(labels[0]->font()).height(),
               qPrintable(QStringLiteral("the text's place is %1 px high, three lines of its font %2 px")
                              .arg(labels[0]->height()).arg(3 * QFontMetrics(labels[0]->font()).height())));
      QPushButton* yes = DialogButton(dialog, "&Yes");
      QPushButton* no = DialogButton(dialog, "&No");
      QVERIFY(yes && no);
      QCOMPARE(dialog->findChildren<QPushButton*>().size(), 2);
      QVERIFY(yes->geometry().right() < no->geometry().left());
      QCOMPARE(yes->width(), no->width());
      QCOMPARE(yes->geometry().top(), no->geometry().top());
      QVERIFY(labels[0]->geometry().bottom() < yes->geometry().top());
      // The row of buttons is centred under the text.
      QVERIFY(std::abs((yes->geometry().left() - 0) - (dialog->width() - no->geometry().right() - 1)) <= 1);
      QCOMPARE(dialog->focusWidget(), yes);
      QVERIFY(yes->isDefault());
      // Centred on the screen, of fixed size, with a close box but no minimise or maximise box.
      const QRect screen = dialog->screen()->geometry();
      QVERIFY(std::abs(dialog->geometry().center().x() - screen.center().x()) <= 1);
      QVERIFY(std::abs(dialog->geometry().center().y() - screen.center().y()) <= 1);
      QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
      const Qt::WindowFlags flags = dialog->windowFlags();
      QVERIFY(flags & Qt::WindowCloseButtonHint);
      QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
      QVERIFY(dialog->isModal());
      QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    });
    QCOMPARE(answer, mrNo);  // Esc answers No: "&No" is the cancel button
  }

  // Tab, Shift+Tab and the arrows move the focus between the two buttons, going round.
  void focusMoves() {
    Window window;
    QStringList seen;
    const TModalResult answer = Ask(
        [&](QDialog* dialog) {
          for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left,
                              Qt::Key_Down, Qt::Key_Up}) {
            QTest::keyClick(dialog->focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            seen << static_cast<QPushButton*>(dialog->focusWidget())->text();
          }
          // The default follows the focus: Enter answers the focused button.
          QTest::keyClick(dialog->focusWidget(), Qt::Key_Right);
        },
        Qt::Key_Return);
    QCOMPARE(seen.join(' '), QStringLiteral("&No &Yes &No &Yes &No &Yes &No &Yes"));
    QCOMPARE(answer, mrNo);
  }

  // The close request from the frame answers Cancel, never No; the dialog is gone afterwards.
  void closeAnswersCancel() {
    Window window;
    QPointer<QDialog> seen;
    DialogWatch watch([&](QDialog* dialog) {
      seen = dialog;
      dialog->windowHandle()->close();
    });
    QCOMPARE(MessageDlg(WinText, {mbYes, mbNo}), mrCancel);
    QVERIFY(seen.isNull());  // destroyed when it closed
  }

  // A line wider than half the screen wraps; the program's lines never are.
  void wrapsOnlyWideLines() {
    Window window;
    const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
    bool wrapped = false;
    int width = 0;
    DialogWatch watch([&](QDialog* dialog) {
      auto* label = dialog->findChild<QLabel*>();
      wrapped = label->wordWrap();
      width = label->width();
      dialog->reject();
    });
    String wide;
    while (static_cast<int>(wide.size()) < half) wide += "word ";
    MessageDlg("short\r" + wide, {mbYes, mbNo});
    QVERIFY(wrapped);
    QCOMPARE(width, half);
  }
};

ZV_TEST_MAIN(TestDialog)
#include "test_dialog.moc"
