// The deal's rules without a window: the generator, the shuffle's worked boards, refused
// directions, neighbours and the invariants of every deal.
#include <QTest>

#include "cases.h"
#include "game/rules.h"

namespace {
TNumbers DealFromSeed(std::uint32_t seed, std::int32_t& emptyCell) {
  TRandom random(seed);
  TNumbers numbers{};
  Deal(numbers, emptyCell, random);
  return numbers;
}
QString Rows(const TNumbers& n) {
  QStringList rows;
  for (int r = 0; r < 4; ++r)
    rows << QStringLiteral("%1 %2 %3 %4").arg(n[r * 4]).arg(n[r * 4 + 1]).arg(n[r * 4 + 2]).arg(n[r * 4 + 3]);
  return rows.join(QStringLiteral(" / "));
}
}  // namespace

class TestRules : public QObject {
  Q_OBJECT
 private slots:
  // Seed 0 draws 0, 240192, 6590741, 1550619, 2089026: directions left, right, right, left, down.
  void seedZeroFirstDraws() {
    TRandom random(0);
    for (std::size_t i = 0; i < std::size(cases::kSeedZeroDraws); ++i) {
      const std::int32_t draw = random.Next(kDrawRange);
      QCOMPARE(draw, cases::kSeedZeroDraws[i]);
      QCOMPARE(int(DirectionOf(draw)), cases::kSeedZeroDirections[i]);
    }
  }

  // The worked boards: the same seed gives the same board everywhere.
  void workedBoards_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("board");
    QTest::addColumn<int>("emptyCell");
    for (const cases::WorkedDeal& deal : cases::kWorkedDeals)
      QTest::newRow(deal.name) << deal.seed << QString(deal.board) << deal.emptyCell;
  }
  void workedBoards() {
    QFETCH(quint32, seed);
    QFETCH(QString, board);
    QFETCH(int, emptyCell);
    std::int32_t gap = -1;
    QCOMPARE(Rows(DealFromSeed(seed, gap)), board);
    QCOMPARE(gap, emptyCell);
  }

  // At an edge the gap refuses to move off the board, and nothing changes.
  void refusedDirections_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("moves");
    const struct { int cell; bool left, up, right, down; } corners[] = {
        {0, false, false, true, true}, {3, true, false, false, true},
        {12, false, true, true, false}, {15, true, true, false, false}, {5, true, true, true, true}};
    for (const auto& c : corners) {
      const bool allowed[] = {c.left, c.up, c.right, c.down};
      for (int d = 0; d < 4; ++d)
        QTest::addRow("cell %d direction %d", c.cell, d) << c.cell << d << allowed[d];
    }
  }
  void refusedDirections() {
    QFETCH(int, cell);
    QFETCH(int, direction);
    QFETCH(bool, moves);
    TNumbers numbers = SolvedNumbers();
    std::swap(numbers[static_cast<std::size_t>(cell)], numbers[15]);
    const TNumbers before = numbers;
    std::int32_t gap = cell;
    QCOMPARE(MoveGap(numbers, gap, static_cast<TDirection>(direction)), moves);
    const int step[] = {-1, -4, 1, 4};
    QCOMPARE(gap, moves ? cell + step[direction] : cell);
    if (!moves) QCOMPARE(numbers, before);
    QCOMPARE(numbers[static_cast<std::size_t>(gap)], 0);
  }

  // Neighbours share a row or a column and stand next to each other; rows do not wrap.
  void neighbours_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("expected");
    for (const cases::CellPair& pair : cases::kCellPairs) QTest::newRow(pair.name) << pair.a << pair.b << pair.neighbours;
  }
  void neighbours() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(bool, expected);
    QCOMPARE(AreNeighbours(a, b), expected);
  }

  // Over many seeds, every deal is a solvable permutation with the gap where EmptyCell says.
  void everyDealIsSolvable() {
    for (std::uint32_t seed = 0; seed < 86400000u; seed += 4321) {
      std::int32_t gap = -1;
      const TNumbers numbers = DealFromSeed(seed, gap);
      QVERIFY2(IsPermutation(numbers), qPrintable(QString::number(seed)));
      QCOMPARE(numbers[static_cast<std::size_t>(gap)], 0);
      QVERIFY2(IsSolvable(numbers), qPrintable(QString::number(seed)));
    }
  }

  // The parity test tells a board with two tiles swapped from one that can be solved.
  void parityRule() {
    TNumbers numbers = SolvedNumbers();
    QVERIFY(IsSolvable(numbers));
    std::swap(numbers[13], numbers[14]);  // 14 and 15 swapped: the classic unsolvable board
    QVERIFY(!IsSolvable(numbers));
    std::int32_t gap = 15;
    MoveGap(numbers, gap, dirUp);  // moving the gap keeps a board (un)solvable
    QVERIFY(!IsSolvable(numbers));
    QVERIFY(!IsPermutation(TNumbers{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0}));
  }
};

QTEST_APPLESS_MAIN(TestRules)
#include "test_rules.moc"
