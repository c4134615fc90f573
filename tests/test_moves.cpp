// Clicks on tiles: the slide into the gap, the win test after every click, and the three answers
// to the win dialog as a player gives them.
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

#include "qt_fixture.h"
#include "game/texts.h"
#include "toolkit/dialogs.h"

namespace {
// 15 .. 1 with the gap inserted at `gap`: never the solved order.
std::array<int, 16> BoardWithGapAt(int gap) {
  std::array<int, 16> board{};
  int next = 15;
  for (int c = 0; c < 16; ++c) board[static_cast<std::size_t>(c)] = c == gap ? 0 : next--;
  return board;
}
// One step of a player's answer in the win dialog: a key (with modifiers), a click on the button
// captioned `button`, or the frame's close box.
struct Input {
  enum Kind { Key, Button, CloseBox } kind;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  QString button;
};
constexpr std::uint32_t kSolvedDealTime = 73766;  // 00:01:13.766 UTC deals the solved order
constexpr std::uint32_t kNoon = 43200000;
}  // namespace
Q_DECLARE_METATYPE(Input)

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
    QTest::addColumn<QList<Input>>("input");
    QTest::addColumn<bool>("shown");     // the main window afterwards
    QTest::addColumn<QString>("board");  // the captions afterwards
    QTest::addColumn<int>("hidden");     // tiles hidden afterwards
    QTest::addColumn<int>("picture");    // the picture view that shows (0 = Image1)
    QTest::addColumn<int>("deals");      // deals after the answer
    const QString solved = QStringLiteral("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 0");
    const QString noon = QStringLiteral("10 0 2 4 / 15 5 14 6 / 9 1 3 7 / 13 8 11 12");  // over Image4
    const Input yes{Input::Button, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("&Yes")};
    const Input close{Input::CloseBox, Qt::Key_unknown, Qt::NoModifier, {}};
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { return Input{Input::Key, k, m, {}}; };
    QTest::newRow("Y") << QList{key(Qt::Key_Y)} << true << noon << 1 << 3 << 1;
    QTest::newRow("Alt+Y") << QList{key(Qt::Key_Y, Qt::AltModifier)} << true << noon << 1 << 3 << 1;
    QTest::newRow("Enter on Yes") << QList{key(Qt::Key_Return)} << true << noon << 1 << 3 << 1;
    QTest::newRow("click Yes") << QList{yes} << true << noon << 1 << 3 << 1;
    QTest::newRow("N") << QList{key(Qt::Key_N)} << false << solved << 16 << 0 << 0;
    QTest::newRow("Alt+N") << QList{key(Qt::Key_N, Qt::AltModifier)} << false << solved << 16 << 0 << 0;
    QTest::newRow("Esc") << QList{key(Qt::Key_Escape)} << false << solved << 16 << 0 << 0;
    QTest::newRow("Tab, Space on No") << QList{key(Qt::Key_Tab), key(Qt::Key_Space)} << false << solved << 16 << 0 << 0;
    QTest::newRow("Right, Enter on No") << QList{key(Qt::Key_Right), key(Qt::Key_Return)} << false << solved << 16 << 0 << 0;
    QTest::newRow("close box") << QList{close} << true << solved << 16 << 0 << 0;
  }
  void answers() {
    QFETCH(QList<Input>, input);
    QFETCH(bool, shown);
    QFETCH(QString, board);
    QFETCH(int, hidden);
    QFETCH(int, picture);
    QFETCH(int, deals);
    Window window(true, kSolvedDealTime, 0);
    int dealt = 0;
    SetClock(kNoon, 3, &dealt);  // the next deal: the noon board over Image4
    DialogWatch watch([&](QDialog* dialog) {
      for (const Input& step : input) {
        if (step.kind == Input::Key) QTest::keyClick(dialog->focusWidget(), step.key, step.modifiers);
        if (step.kind == Input::Button) QTest::mouseClick(DialogButton(dialog, step.button), Qt::LeftButton);
        if (step.kind == Input::CloseBox) dialog->windowHandle()->close();
      }
    });
    ClickOn(window.form.get(), window->Button1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QtWidget(window.form.get())->isVisible(), shown);
    QCOMPARE(window.board(), board);
    QCOMPARE(window.hiddenTiles(), hidden);
    for (int i = 0; i < 7; ++i) QCOMPARE(window->Pictures[static_cast<std::size_t>(i)]->Visible(), i == picture);
    QCOMPARE(dealt, deals);  // exactly one deal after Yes
    if (shown && hidden == 16) {
      // The whole picture stays: clicks reach no tile, and "New" deals again, once.
      ClickOn(window.form.get(), QtClient(window.form.get()), QtWidget(window->Button6)->geometry().center());
      QCOMPARE(window.hiddenTiles(), 16);
      QCOMPARE(dealt, 0);
      QtAction(window->New1)->trigger();
      QCOMPARE(window.hiddenTiles(), 1);
      QCOMPARE(window.board(), QStringLiteral("10 0 2 4 / 15 5 14 6 / 9 1 3 7 / 13 8 11 12"));
      QCOMPARE(dealt, 1);
    }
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
