// Clicks on tiles: the slide into the gap, the win test after every click, and the three answers
// to the win dialog as a player gives them.
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

#include "qt_fixture.h"
#include "game/texts.h"
#include "platform/dialogs.h"

namespace {
// 15 .. 1 with the gap inserted at `gap`: never the solved order.
std::array<int, 16> BoardWithGapAt(int gap) {
  std::array<int, 16> board{};
  int next = 15;
  for (int c = 0; c < 16; ++c) board[static_cast<std::size_t>(c)] = c == gap ? 0 : next--;
  return board;
}
constexpr std::uint32_t kSolvedDealTime = 73766;  // 00:01:13.766 UTC deals the solved order
constexpr std::uint32_t kNoon = 43200000;
}  // namespace

class TestMoves : public QObject {
  Q_OBJECT
 private slots:
  // A neighbour of the gap slides in; any other click changes nothing. Numbers is never touched.
  void moves_data() {
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left of the gap") << 7 << 6 << true;
    QTest::newRow("above the gap") << 7 << 3 << true;
    QTest::newRow("below the gap") << 7 << 11 << true;
    QTest::newRow("right of the gap") << 0 << 1 << true;
    QTest::newRow("corner, below") << 15 << 11 << true;
    QTest::newRow("corner, left") << 15 << 14 << true;
    QTest::newRow("4 into 3 (row wrap)") << 3 << 4 << false;
    QTest::newRow("3 into 4 (row wrap)") << 4 << 3 << false;
    QTest::newRow("8 into 7 (row wrap)") << 7 << 8 << false;
    QTest::newRow("12 into 11 (row wrap)") << 11 << 12 << false;
    QTest::newRow("11 into 12 (row wrap)") << 12 << 11 << false;
    QTest::newRow("diagonal") << 5 << 10 << false;
    QTest::newRow("two away") << 5 << 7 << false;
    QTest::newRow("far") << 0 << 15 << false;
  }
  void moves() {
    QFETCH(int, gap);
    QFETCH(int, clicked);
    QFETCH(bool, moves);
    Window window(true, 0, 0);
    window.setBoard(BoardWithGapAt(gap));
    const auto numbers = window->Numbers;
    const String clickedCaption = window->Tiles[static_cast<std::size_t>(clicked)]->Caption();
    const QString before = window.board();
    ClickOn(window.form.get(), window->Tiles[static_cast<std::size_t>(clicked)]);
    QCOMPARE(window->ClickedCell, clicked);
    QCOMPARE(window->Numbers, numbers);
    QCOMPARE(window.hiddenTiles(), 1);
    if (moves) {
      QCOMPARE(window->EmptyCell, clicked);
      QCOMPARE(window->Tiles[static_cast<std::size_t>(gap)]->Caption(), clickedCaption);
      QVERIFY(window->Tiles[static_cast<std::size_t>(gap)]->Visible());
      QCOMPARE(window->Tiles[static_cast<std::size_t>(clicked)]->Caption(), String("0"));
      QVERIFY(!window->Tiles[static_cast<std::size_t>(clicked)]->Visible());
      QVERIFY(!QtWidget(window->Tiles[static_cast<std::size_t>(clicked)])->isVisible());
      // The tiles themselves stay where they are.
      QCOMPARE(QtWidget(window->Tiles[static_cast<std::size_t>(gap)])->geometry().topLeft(),
               QPoint(104 * (gap % 4), 24 + 104 * (gap / 4)));
    } else {
      QCOMPARE(window->EmptyCell, gap);
      QCOMPARE(window.board(), before);
    }
  }

  // A hidden tile cannot be clicked: a click on the gap reaches no tile.
  void gapIsNotClickable() {
    Window window(true, 0, 0);
    const QString before = window.board();
    window->ClickedCell = 3;
    ClickOn(window.form.get(), QtClient(window.form.get()), QtWidget(window->Tiles[7])->geometry().center());
    QCOMPARE(window->ClickedCell, 3);
    QCOMPARE(window.board(), before);
  }

  // A deal can land on the solved order: the next click on a tile that cannot move wins.
  void dealtSolvedBoardWinsOnAStuckTile() {
    Window window(true, kSolvedDealTime, 0);
    QCOMPARE(window.board(), QStringLiteral("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 0"));
    DialogWatch watch([&](QDialog* dialog) {
      QCOMPARE(window.hiddenTiles(), 16);  // the whole picture shows behind the question
      dialog->windowHandle()->close();     // cancel
    });
    ClickOn(window.form.get(), window->Button1);
    QVERIFY2(watch.Opened(), "no win dialog");
    QCOMPARE(window.hiddenTiles(), 16);
  }

  // On that board a click on tile 15 or tile 12 (the gap's neighbours) moves instead, and no dialog opens.
  void dealtSolvedBoardNeighbourMoves_data() {
    QTest::addColumn<int>("cell");
    QTest::newRow("tile 15") << 14;
    QTest::newRow("tile 12") << 11;
  }
  void dealtSolvedBoardNeighbourMoves() {
    QFETCH(int, cell);
    Window window(true, kSolvedDealTime, 0);
    DialogWatch watch(nullptr, DialogWatch::NeverOpens);
    ClickOn(window.form.get(), window->Tiles[static_cast<std::size_t>(cell)]);
    QTest::qWait(30);
    QVERIFY2(!watch.Opened(), "the win dialog opened");
    QCOMPARE(window->EmptyCell, cell);
    QCOMPARE(window.hiddenTiles(), 1);
  }

  // The move that completes the order hides every tile and asks at once.
  void completingMoveWins() {
    Window window(true, 0, 0);
    window.setBoard({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 15});
    DialogWatch watch([&](QDialog* dialog) {
      QCOMPARE(window.hiddenTiles(), 16);
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Zorvanka"));
      QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);  // Esc answers No
    });
    ClickOn(window.form.get(), window->Button16);
    QCOMPARE(window->EmptyCell, 15);
    QVERIFY(!QtWidget(window.form.get())->isVisible());  // No closes the window
  }

  // The answers, given as a player gives them: Yes deals exactly one new board, No closes,
  // cancel leaves the whole picture until "New".
  void answers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::newRow("Y") << "Y" << int(mrYes);
    QTest::newRow("Alt+Y") << "Alt+Y" << int(mrYes);
    QTest::newRow("Enter on Yes") << "Enter" << int(mrYes);
    QTest::newRow("click Yes") << "click Yes" << int(mrYes);
    QTest::newRow("N") << "N" << int(mrNo);
    QTest::newRow("Alt+N") << "Alt+N" << int(mrNo);
    QTest::newRow("Esc") << "Esc" << int(mrNo);
    QTest::newRow("Tab, Space on No") << "Tab Space" << int(mrNo);
    QTest::newRow("Right, Enter on No") << "Right Enter" << int(mrNo);
    QTest::newRow("close box") << "close" << int(mrCancel);
  }
  void answers() {
    QFETCH(QString, how);
    QFETCH(int, answer);
    Window window(true, kSolvedDealTime, 0);
    int deals = 0;
    SetClock(kNoon, 3, &deals);  // the next deal: the noon board over Image4
    DialogWatch watch([&](QDialog* dialog) {
      QWidget* focus = dialog->focusWidget();
      if (how == "Y") QTest::keyClick(focus, Qt::Key_Y);
      if (how == "Alt+Y") QTest::keyClick(focus, Qt::Key_Y, Qt::AltModifier);
      if (how == "Enter") QTest::keyClick(focus, Qt::Key_Return);
      if (how == "click Yes") QTest::mouseClick(DialogButton(dialog, "&Yes"), Qt::LeftButton);
      if (how == "N") QTest::keyClick(focus, Qt::Key_N);
      if (how == "Alt+N") QTest::keyClick(focus, Qt::Key_N, Qt::AltModifier);
      if (how == "Esc") QTest::keyClick(focus, Qt::Key_Escape);
      if (how.startsWith("Tab")) QTest::keyClick(focus, Qt::Key_Tab);
      if (how.startsWith("Right")) QTest::keyClick(focus, Qt::Key_Right);
      if (how.endsWith(" Space")) QTest::keyClick(dialog->focusWidget(), Qt::Key_Space);
      if (how.endsWith(" Enter")) QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
      if (how == "close") dialog->windowHandle()->close();
    });
    ClickOn(window.form.get(), window->Button1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    switch (answer) {
      case mrYes:
        QVERIFY(QtWidget(window.form.get())->isVisible());
        QCOMPARE(window.board(), QStringLiteral("10 0 2 4 / 15 5 14 6 / 9 1 3 7 / 13 8 11 12"));
        QCOMPARE(window.hiddenTiles(), 1);
        QVERIFY(window->Image4->Visible());
        break;
      case mrNo:
        QVERIFY(!QtWidget(window.form.get())->isVisible());
        break;
      default:
        QVERIFY(QtWidget(window.form.get())->isVisible());
        QCOMPARE(window.hiddenTiles(), 16);
        // Clicks reach no tile now; "New" deals again.
        ClickOn(window.form.get(), QtClient(window.form.get()), QtWidget(window->Button6)->geometry().center());
        QCOMPARE(window.hiddenTiles(), 16);
        QCOMPARE(deals, 0);
        QtAction(window->New1)->trigger();
        QCOMPARE(window.hiddenTiles(), 1);
        QCOMPARE(window.board(), QStringLiteral("10 0 2 4 / 15 5 14 6 / 9 1 3 7 / 13 8 11 12"));
    }
    QCOMPARE(deals, answer == mrNo ? 0 : 1);  // exactly one deal after Yes (or "New")
  }

  // While the dialog asks, the main window takes no click and no menu command.
  void mainWindowBlockedWhileAsking() {
    Window window(true, kSolvedDealTime, 0);
    int dealsWhileAsking = 0;
    SetClock(kNoon, 0, &dealsWhileAsking);
    auto* bar = static_cast<QMainWindow*>(QtWidget(window.form.get()))->menuBar();
    bool checked = false;
    DialogWatch watch([&](QDialog* dialog) {
      window->Button2->Show();  // even a tile shown again cannot be reached
      ClickOn(window.form.get(), window->Button2);
      QTest::mouseClick(NativeWindow(window.form.get()), Qt::LeftButton, Qt::NoModifier,
                        bar->mapTo(QtWidget(window.form.get()), bar->actionGeometry(bar->actions()[0]).center()));
      QTest::qWait(20);
      QVERIFY(!QApplication::activePopupWidget());
      QTest::keyClick(NativeWindow(window.form.get()), Qt::Key_Space);
      checked = true;
      window->Button2->Hide();
      dialog->windowHandle()->close();
    });
    ClickOn(window.form.get(), window->Button1);
    QVERIFY(checked);
    QCOMPARE(window->ClickedCell, 0);  // Button2's click never arrived
    QCOMPARE(dealsWhileAsking, 0);
    QCOMPARE(window.hiddenTiles(), 16);
  }
};

ZV_TEST_MAIN(TestMoves)
#include "test_moves.moc"
