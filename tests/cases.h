// Cases shared by the Qt Test programs and the framework-free checks that also run under Wine:
// one table each, so both runners test the same things.
#pragma once

#include <cstdint>

#include "toolkit/backend.h"

namespace cases {

// Deals whose boards are worked out by hand: the clock's milliseconds since midnight (UTC) seed
// the generator.
struct WorkedDeal {
  const char* name;
  std::uint32_t seed;
  const char* board;  // rows top to bottom, 0 for the gap
  int emptyCell;
};
inline constexpr WorkedDeal kWorkedDeals[] = {
    {"midnight", 0, "4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12", 7},
    {"one ms past midnight", 1, "4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12", 7},
    {"noon", 43200000, "10 0 2 4 / 15 5 14 6 / 9 1 3 7 / 13 8 11 12", 1},
    {"00:01:13.766, solved", 73766, "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 0", 15},
};

// Seed 0's first draws over the deal's range, and the directions they give (left, up, right,
// down = 0 .. 3).
inline constexpr std::int32_t kSeedZeroDraws[] = {0, 240192, 6590741, 1550619, 2089026};
inline constexpr int kSeedZeroDirections[] = {0, 2, 2, 0, 3};

// Cells that are neighbours and cells that are not (rows do not wrap).
struct CellPair {
  const char* name;
  int a, b;
  bool neighbours;
};
inline constexpr CellPair kCellPairs[] = {
    {"6 and 7", 6, 7, true},
    {"7 and 6", 7, 6, true},
    {"1 and 5", 1, 5, true},
    {"15 and 11", 15, 11, true},
    {"3 and 4 (row wrap)", 3, 4, false},
    {"7 and 8 (row wrap)", 7, 8, false},
    {"11 and 12 (row wrap)", 11, 12, false},
    {"0 and 5 (diagonal)", 0, 5, false},
    {"0 and 2", 0, 2, false},
    {"0 and 8", 0, 8, false},
    {"same cell", 9, 9, false},
};

// Text read as a number: valid plain decimal text, or refused.
struct NumberText {
  const char* name;
  const char* text;
  bool valid;
  std::int32_t value;
};
inline constexpr NumberText kNumberTexts[] = {
    {"0", "0", true, 0},
    {"15", "15", true, 15},
    {"negative", "-7", true, -7},
    {"plus", "+7", true, 7},
    {"largest", "2147483647", true, 2147483647},
    {"too large", "2147483648", false, 0},
    {"empty", "", false, 0},
    {"caption", "Button1", false, 0},
    {"trailing", "12x", false, 0},
    {"plus minus", "+-1", false, 0},
    {"space", " 1", false, 0},
};

// a * b / c to the nearest, halves away from zero.
struct Rounding {
  int a, b, c, expected;
};
inline constexpr Rounding kRoundings[] = {
    {-11, 120, 96, -14}, {-11, 144, 96, -17}, {25, 96, 72, 33}, {25, 120, 72, 42},
    {1, 1, 2, 1},        {-1, 1, 2, -1},      {3, 1, 4, 1},     {7, -1, 2, -4},
};

// Keys in the win dialog (buttons Yes = 0, No = 1) while button `focused` has the focus.
struct DialogKey {
  const char* name;
  int focused;
  TKeyPress key;
  TDialogAction::Kind what;
  int value;  // the answer, or the button that takes the focus
};
inline constexpr TKeyPress Key(TKey key, bool shift = false, bool alt = false) { return {key, 0, shift, alt, false}; }
inline constexpr TKeyPress Letter(char letter, bool alt = false, bool shift = false) {
  return {TKey::Letter, letter, shift, alt, false};
}
inline constexpr DialogKey kDialogKeys[] = {
    {"Esc", 0, Key(TKey::Escape), TDialogAction::Answer, mrNo},
    {"Esc on No", 1, Key(TKey::Escape), TDialogAction::Answer, mrNo},
    {"Y", 1, Letter('Y'), TDialogAction::Answer, mrYes},
    {"Alt+Y", 1, Letter('Y', true), TDialogAction::Answer, mrYes},
    {"N", 0, Letter('N'), TDialogAction::Answer, mrNo},
    {"Alt+N", 0, Letter('N', true), TDialogAction::Answer, mrNo},
    {"Shift+Y", 0, Letter('Y', false, true), TDialogAction::None, 0},
    {"another letter", 0, Letter('Q'), TDialogAction::None, 0},
    {"Enter on Yes", 0, Key(TKey::Return), TDialogAction::Answer, mrYes},
    {"Enter on No", 1, Key(TKey::Return), TDialogAction::Answer, mrNo},
    {"Enter, no button focused: the default", -1, Key(TKey::Return), TDialogAction::Answer, mrYes},
    {"Tab", 0, Key(TKey::Tab), TDialogAction::Focus, 1},
    {"Tab, round", 1, Key(TKey::Tab), TDialogAction::Focus, 0},
    {"Shift+Tab, round", 0, Key(TKey::Tab, true), TDialogAction::Focus, 1},
    {"Alt+Tab is not the dialog's", 0, Key(TKey::Tab, false, true), TDialogAction::None, 0},
    {"Right", 0, Key(TKey::Right), TDialogAction::Focus, 1},
    {"Right, round", 1, Key(TKey::Right), TDialogAction::Focus, 0},
    {"Left, round", 0, Key(TKey::Left), TDialogAction::Focus, 1},
    {"Down", 0, Key(TKey::Down), TDialogAction::Focus, 1},
    {"Up", 1, Key(TKey::Up), TDialogAction::Focus, 0},
    {"Space on Yes", 0, Key(TKey::Space), TDialogAction::Answer, mrYes},
    {"Space on No", 1, Key(TKey::Space), TDialogAction::Answer, mrNo},
    {"Space, no button focused", -1, Key(TKey::Space), TDialogAction::None, 0},
    {"Alt+Space is the window menu's", 0, Key(TKey::Space, false, true), TDialogAction::None, 0},
};

}  // namespace cases
