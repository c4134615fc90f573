// Random play on the real window: a long run of player actions, with the invariants a player
// relies on checked after each one.
#include <QAction>
#include <QDialog>

#include "qt_fixture.h"
#include "game/rules.h"
#include "runtime/number_text.h"
#include "toolkit/jpeg.h"
#include "resources/resources.h"

namespace {
constexpr int kActions = 100000;
constexpr std::uint32_t kSeed = 20261224;
// Every so many actions the window paints for real and the picture is held against the board.
constexpr int kPaintEvery = 250;

// The seven pictures as decoded at full size, in the order of the tick count's choice (t mod 7).
std::vector<TRgbImage> Pictures() {
  const std::span<const unsigned char> data[] = {resources::Picture1, resources::Picture2, resources::Picture3,
                                                 resources::Picture4, resources::Picture5, resources::Picture6,
                                                 resources::Picture7};
  std::vector<TRgbImage> pictures(7);
  for (int i = 0; i < 7; ++i) {
    std::string error;
    if (!DecodeJpeg(data[i], pictures[static_cast<std::size_t>(i)], error)) qFatal("Picture%d: %s", i + 1, error.c_str());
  }
  return pictures;
}

// What is wrong with the painted client area `shot` of a board whose tiles are `tiles` and whose
// picture is `picture` (drawn at its natural size 24 pixels down, under the strip): a hidden tile's
// cell shows the picture, a tile that shows is drawn as the tile draws itself; empty if all is right.
QString PaintFault(const QImage& shot, const std::array<TButton*, 16>& tiles, const TRgbImage& picture, int pictureIndex) {
  constexpr int kPictureTop = 24;
  for (int c = 0; c < 16; ++c) {
    QWidget* tile = QtWidget(tiles[static_cast<std::size_t>(c)]);
    const QRect cell = tile->geometry();
    // Inside the cell, clear of its edges (the neighbours' frames) and of the caption.
    for (const QPoint inside : {QPoint(12, 12), QPoint(cell.width() - 13, cell.height() - 13)}) {
      const QPoint at = cell.topLeft() + inside;
      const QRgb painted = shot.pixel(at) & 0xFFFFFFu;
      if (tile->isHidden()) {
        const std::uint32_t expected = PixelRgb(picture, at.x(), at.y() - kPictureTop);
        if (painted != expected)
          return QStringLiteral("the hidden tile of cell %1 shows %2 at (%3, %4), not Image%5's %6")
              .arg(c).arg(painted, 6, 16, QChar('0')).arg(at.x()).arg(at.y()).arg(pictureIndex + 1)
              .arg(expected, 6, 16, QChar('0'));
      } else {
        const QRgb own = tile->grab().toImage().pixel(inside) & 0xFFFFFFu;
        if (painted != own)
          return QStringLiteral("the tile of cell %1 (\"%2\") shows %3 at (%4, %5), where it draws itself %6")
              .arg(c).arg(QString::fromStdString(tiles[static_cast<std::size_t>(c)]->Caption()))
              .arg(painted, 6, 16, QChar('0')).arg(at.x()).arg(at.y()).arg(own, 6, 16, QChar('0'));
      }
    }
  }
  return {};
}

// The run's own generator, so that a failure can be replayed from the seed.
struct Dice {
  TRandom random{kSeed};
  int operator()(int n) { return random.Next(n); }
};
}  // namespace

class TestSoak : public QObject {
  Q_OBJECT
 private slots:
  // At least 100,000 clicks, keys, "New" and win answers leave a consistent board every time,
  // and at every 250th action the window, painted, shows the dealt picture in exactly the cells
  // of the hidden tiles (all sixteen once won).
  void randomPlay() {
    const std::vector<TRgbImage> pictures = Pictures();
    Dice dice;
    std::uint32_t timeOfDay = 0;
    int deals = 0;
    Window window(false);
    // Every deal at another time of day, and at another tick count.
    SetClockForTesting({[&] {
                          timeOfDay = (timeOfDay + 7919u * static_cast<std::uint32_t>(dice(1000) + 1)) % 86400000u;
                          return TimeOfDay(timeOfDay);
                        },
                        [&] { return static_cast<std::uint32_t>(++deals); }});
    TForm1* form = window.form.get();
    form->Show();
    QVERIFY(QTest::qWaitForWindowActive(QtWidget(form)));
    // Painting after every action would take the run from seconds to most of a minute (the
    // offscreen backing store), so the window paints only at the checks of what it shows.
    QtWidget(form)->setUpdatesEnabled(false);
    int paintings = 0;

    // Answers the win question whenever it is open: Yes or the close box. A Yes counts once the
    // deal it asks for has followed (the tick count is read once a deal).
    int wins = 0, yes = 0, cancels = 0, dealsAtYes = -1;
    QString failure;
    QTimer answerer;
    answerer.setInterval(0);
    connect(&answerer, &QTimer::timeout, [&] {
      QDialog* dialog = OpenDialog();
      if (!dialog) return;
      if (!dialog->isModal()) {  // the run cannot go on: the window behind it takes input
        failure = QStringLiteral("seed %1: the win dialog is not modal").arg(kSeed);
        answerer.stop();
        dialog->reject();
        return;
      }
      ++wins;
      if (dice(5) < 3) {
        dealsAtYes = deals;
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Y);
      } else {
        ++cancels;
        dialog->windowHandle()->close();
      }
    });
    answerer.start();

    auto check = [&](int action, const char* what) -> bool {
      if (!failure.isEmpty()) return false;
      const int hidden = window.hiddenTiles();
      auto fail = [&](const QString& why) {
        failure = QStringLiteral("seed %1, action %2 (%3): %4").arg(kSeed).arg(action).arg(what, why);
        return false;
      };
      if (dealsAtYes >= 0 && !QApplication::activeModalWidget()) {
        if (deals != dealsAtYes + 1) return fail(QStringLiteral("Yes was followed by %1 deals").arg(deals - dealsAtYes));
        ++yes;
        dealsAtYes = -1;
      }
      if (hidden == 16) {  // won: the whole picture until Yes or "New"
        for (int c = 0; c < 15; ++c)
          if (form->Tiles[static_cast<std::size_t>(c)]->Caption() != std::to_string(c + 1)) return fail("won but not in order");
        return true;
      }
      if (hidden != 1) return fail(QStringLiteral("%1 tiles hidden").arg(hidden));
      TNumbers numbers{};
      for (int c = 0; c < 16; ++c) numbers[static_cast<std::size_t>(c)] = StrToInt(form->Tiles[static_cast<std::size_t>(c)]->Caption());
      if (!IsPermutation(numbers)) return fail("the captions are not 0 .. 15");
      const TButton* gap = form->Tiles[static_cast<std::size_t>(form->EmptyCell)];
      if (gap->Visible() || gap->Caption() != "0") return fail("the hidden tile is not Tiles[EmptyCell] with \"0\"");
      if (!IsSolvable(numbers)) return fail("the board cannot be solved");
      return true;
    };
    // The window painted as a player sees it; the picture is the one the last deal's tick count
    // (the number of deals so far) chose.
    auto checkPainting = [&](int action, const char* what) -> bool {
      if (!failure.isEmpty() || QApplication::activeModalWidget()) return failure.isEmpty();
      QtWidget(form)->setUpdatesEnabled(true);
      const QImage shot = QtClient(form)->grab().toImage();
      QtWidget(form)->setUpdatesEnabled(false);
      ++paintings;
      const int picture = deals % 7;
      const QString fault = PaintFault(shot, form->Tiles, pictures[static_cast<std::size_t>(picture)], picture);
      if (!fault.isEmpty()) failure = QStringLiteral("seed %1, action %2 (%3), painted: %4").arg(kSeed).arg(action).arg(what, fault);
      return fault.isEmpty();
    };

    for (int action = 0; action < kActions; ++action) {
      const int roll = dice(100);
      const char* what = "click";
      if (roll < 50) {
        const int cell = dice(16);
        ClickOn(form, QtClient(form), QtWidget(form->Tiles[static_cast<std::size_t>(cell)])->geometry().center());
      } else if (roll < 60) {
        what = "Tab", Press(form, Qt::Key_Tab);
      } else if (roll < 65) {
        what = "Shift+Tab", Press(form, Qt::Key_Backtab, Qt::ShiftModifier);
      } else if (roll < 75) {
        const Qt::Key arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
        what = "arrow", Press(form, arrows[dice(4)]);
      } else if (roll < 83) {
        what = "Space", Press(form, Qt::Key_Space);
      } else if (roll < 90) {
        what = "Enter", Press(form, Qt::Key_Return);
      } else if (roll < 92) {
        what = "New", QtAction(form->New1)->trigger();
      } else if (form->Tiles[0]->Visible() || form->Tiles[1]->Visible()) {
        // Play on from a board a few moves from solved, so that wins come often.
        what = "near solved";
        TNumbers numbers = SolvedNumbers();
        std::int32_t gap = 15;
        for (int k = dice(4) + 1; k > 0; --k) MoveGap(numbers, gap, static_cast<TDirection>(dice(4)));
        std::array<int, 16> captions{};
        std::copy(numbers.begin(), numbers.end(), captions.begin());
        window.setBoard(captions);
      }
      if (!check(action, what)) break;
      if (action % kPaintEvery == 0 && !checkPainting(action, what)) break;
    }
    answerer.stop();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    qInfo("%d actions, %d deals, %d wins (%d Yes, %d closed), %d paintings checked", kActions, deals, wins, yes,
          cancels, paintings);
    QVERIFY2(wins > 100 && yes > 0 && cancels > 0 && paintings > kActions / kPaintEvery / 2,
             qPrintable(QStringLiteral("%1 wins (%2 Yes, %3 closed), %4 paintings checked").arg(wins).arg(yes).arg(cancels).arg(paintings)));
  }
};

ZV_TEST_MAIN(TestSoak)
#include "test_soak.moc"
