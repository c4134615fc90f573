// The rules of the fifteen puzzle: cells, neighbours, the shuffle and tests on an arrangement.
// Nothing here touches a window, so tests and tools call it directly.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "runtime/random.h"

constexpr int kSide = 4;
constexpr int kCells = kSide * kSide;
constexpr int kPictures = 7;
constexpr int kShuffleMoves = 153;
constexpr std::int32_t kDrawRange = 7654321;

// A number for each cell, row by row from the top left; 0 marks the gap.
using TNumbers = std::array<std::int32_t, kCells>;

// 0 <= cell < kCells
constexpr int Row(int cell) { return cell / kSide; }
constexpr int Column(int cell) { return cell % kSide; }

// Side by side in one row, or one above the other in one column (3 and 4 are not neighbours).
constexpr bool AreNeighbours(int a, int b) {
  return (Row(a) == Row(b) && (Column(a) - Column(b) == 1 || Column(b) - Column(a) == 1)) ||
         (Column(a) == Column(b) && (Row(a) - Row(b) == 1 || Row(b) - Row(a) == 1));
}

// Where the gap goes in one step of the shuffle.
enum TDirection : int { dirLeft = 0, dirUp = 1, dirRight = 2, dirDown = 3 };
constexpr TDirection DirectionOf(std::int32_t draw) { return static_cast<TDirection>((draw % 167) % 4); }

// 1 .. 15 in order with the gap in the last cell.
TNumbers SolvedNumbers();

// Moves the gap one cell in `direction`, swapping the numbers, unless the gap stands at that
// edge. Returns whether it moved. 0 <= emptyCell < kCells and numbers[emptyCell] == 0.
bool MoveGap(TNumbers& numbers, std::int32_t& emptyCell, TDirection direction);

// The deal's shuffle: kShuffleMoves draws of range kDrawRange, each one step of the gap
// (or none, where the board refuses it).
void Shuffle(TNumbers& numbers, std::int32_t& emptyCell, TRandom& random);

// The deal's arrangement: the solved order with the gap in the last cell, then `between` (where
// the window chooses its picture), then the shuffle with `random`.
void Deal(TNumbers& numbers, std::int32_t& emptyCell, TRandom& random, const std::function<void()>& between = {});

// Each of 0 .. 15 exactly once.
bool IsPermutation(const TNumbers& numbers);
// Whether moves of the gap can bring `numbers` to the solved order: the permutation's parity
// (gap counted as 16) equals the parity of the gap's distance from the last cell.
// Precondition: IsPermutation(numbers).
bool IsSolvable(const TNumbers& numbers);
