// The rules of the fifteen puzzle.
#include "game/rules.h"

#include <algorithm>

TNumbers SolvedNumbers() {
  TNumbers numbers{};
  for (int c = 0; c < kCells - 1; ++c) numbers[static_cast<std::size_t>(c)] = c + 1;
  numbers[kCells - 1] = 0;
  return numbers;
}

bool MoveGap(TNumbers& numbers, std::int32_t& emptyCell, TDirection direction) {
  int step = 0;
  switch (direction) {
    case dirLeft: step = Column(emptyCell) > 0 ? -1 : 0; break;
    case dirUp: step = Row(emptyCell) > 0 ? -kSide : 0; break;
    case dirRight: step = Column(emptyCell) < kSide - 1 ? 1 : 0; break;
    case dirDown: step = Row(emptyCell) < kSide - 1 ? kSide : 0; break;
  }
  if (step == 0) return false;
  std::swap(numbers[static_cast<std::size_t>(emptyCell)], numbers[static_cast<std::size_t>(emptyCell + step)]);
  emptyCell += step;
  return true;
}

void Shuffle(TNumbers& numbers, std::int32_t& emptyCell, TRandom& random) {
  for (int i = 0; i < kShuffleMoves; ++i) MoveGap(numbers, emptyCell, DirectionOf(random.Next(kDrawRange)));
}

void Deal(TNumbers& numbers, std::int32_t& emptyCell, TRandom& random, const std::function<void()>& between) {
  emptyCell = kCells - 1;
  numbers = SolvedNumbers();
  if (between) between();
  Shuffle(numbers, emptyCell, random);
}

bool IsPermutation(const TNumbers& numbers) {
  std::array<bool, kCells> seen{};
  for (std::int32_t n : numbers) {
    if (n < 0 || n >= kCells || seen[static_cast<std::size_t>(n)]) return false;
    seen[static_cast<std::size_t>(n)] = true;
  }
  return true;
}

bool IsSolvable(const TNumbers& numbers) {
  int inversions = 0, gap = 0;
  for (int i = 0; i < kCells; ++i) {
    const auto a = numbers[static_cast<std::size_t>(i)];
    if (a == 0) gap = i;
    for (int j = i + 1; j < kCells; ++j) {
      const auto b = numbers[static_cast<std::size_t>(j)];
      if ((a == 0 ? kCells : a) > (b == 0 ? kCells : b)) ++inversions;
    }
  }
  const int distance = (kSide - 1 - Row(gap)) + (kSide - 1 - Column(gap));
  return inversions % 2 == distance % 2;
}
