// The rules, the run-time library and the toolkit's logic (on the headless back end) without any
// test framework, so that the same checks run natively and, cross-built, under Wine.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cases.h"
#include "backends/headless/headless_backend.h"
#include "game/rules.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/forms.h"
#include "runtime/codepage.h"
#include "runtime/arithmetic.h"
#include "runtime/number_text.h"
#include "runtime/random.h"
#include "resources/resources.h"

namespace {
int failures = 0;
#define CHECK(condition)                                                               \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition);     \
      ++failures;                                                                      \
    }                                                                                  \
  } while (0)
// A check of one row of a table: when it fails, the row says which it is, what it expected and
// what came (a printf format and its values).
#define CHECK_ROW(condition, ...)                                                 \
  do {                                                                            \
    if (!(condition)) {                                                           \
      std::fprintf(stderr, "%s:%d: failed: ", __FILE__, __LINE__);                \
      std::fprintf(stderr, __VA_ARGS__);                                          \
      std::fputc('\n', stderr);                                                   \
      ++failures;                                                                 \
    }                                                                             \
  } while (0)

std::string Board(std::uint32_t seed, std::int32_t& gap) {
  TRandom random(seed);
  TNumbers numbers{};
  Deal(numbers, gap, random);
  std::string rows;
  for (int c = 0; c < kCells; ++c) rows += (c ? (c % 4 ? " " : " / ") : "") + std::to_string(numbers[static_cast<std::size_t>(c)]);
  return rows;
}

// The worked deals, the generator's first draws, neighbours and the invariants of every deal.
void Deals() {
  std::int32_t gap = -1;
  for (const cases::WorkedDeal& deal : cases::kWorkedDeals) {
    const std::string board = Board(deal.seed, gap);
    CHECK_ROW(board == deal.board && gap == deal.emptyCell, "deal \"%s\" (seed %u): board \"%s\", gap %d; expected \"%s\", gap %d",
              deal.name, deal.seed, board.c_str(), gap, deal.board, deal.emptyCell);
  }
  TRandom random(0);
  for (std::size_t i = 0; i < std::size(cases::kSeedZeroDraws); ++i) {
    const std::int32_t draw = random.Next(kDrawRange);
    CHECK_ROW(draw == cases::kSeedZeroDraws[i] && DirectionOf(draw) == cases::kSeedZeroDirections[i],
              "seed 0's draw %zu: %d (direction %d); expected %d (direction %d)", i + 1, draw, DirectionOf(draw),
              cases::kSeedZeroDraws[i], cases::kSeedZeroDirections[i]);
  }
  for (std::uint32_t seed = 0; seed < 86400000u; seed += 86413) {
    TRandom r(seed);
    TNumbers numbers{};
    Deal(numbers, gap, r);
    CHECK_ROW(IsPermutation(numbers) && numbers[static_cast<std::size_t>(gap)] == 0 && IsSolvable(numbers),
              "the deal of seed %u (gap %d): permutation %d, gap holds %d, solvable %d", seed, gap, IsPermutation(numbers),
              gap >= 0 && gap < kCells ? numbers[static_cast<std::size_t>(gap)] : -1, IsSolvable(numbers));
  }
  for (const cases::CellPair& pair : cases::kCellPairs)
    CHECK_ROW(AreNeighbours(pair.a, pair.b) == pair.neighbours, "cells %s: neighbours %d, expected %d", pair.name,
              AreNeighbours(pair.a, pair.b), pair.neighbours);
}

// Numbers as plain text, code page 1251, rounding.
void RunTime() {
  CHECK(IntToStr(0) == "0" && IntToStr(15) == "15" && IntToStr(-2147483647 - 1) == "-2147483648");
  for (const cases::NumberText& number : cases::kNumberTexts) {
#ifdef ZORVANKA_THROW_ENDS_PROGRAM
    if (!number.valid) continue;  // the refusal would end the program (tests/web/CMakeLists.txt)
#endif
    bool refused = false;
    std::int32_t value = 0;
    try {
      value = StrToInt(number.text);
    } catch (const EConvertError&) {
      refused = true;
    }
    CHECK_ROW(refused == !number.valid && value == number.value,
              "StrToInt of \"%s\" (%s): %s %d; expected %s %d", number.text, number.name, refused ? "refused," : "read",
              value, number.valid ? "read" : "refused,", number.value);
  }
  const struct { unsigned char byte; char32_t unicode; } codepage[] = {
      {0xCF, 0x041F}, {0xB9, 0x2116}, {0x98, 0xFFFD}, {0xA8, 0x0401}, {0x88, 0x20AC}};
  for (const auto& [byte, unicode] : codepage)
    CHECK_ROW(Cp1251ToUnicode(byte) == unicode, "code page 1251's 0x%02X: U+%04X, expected U+%04X", byte,
              static_cast<unsigned>(Cp1251ToUnicode(byte)), static_cast<unsigned>(unicode));
  for (const cases::Rounding& r : cases::kRoundings)
    CHECK_ROW(MulDivRound(r.a, r.b, r.c) == r.expected, "MulDivRound(%d, %d, %d) = %d, expected %d", r.a, r.b, r.c,
              MulDivRound(r.a, r.b, r.c), r.expected);
}

// Tab order, fitting the layout, the frame's position and the dialog's keys on the headless back end.
void Toolkit() {
  TForm form(nullptr);
  form.SetClientSize(100, 80);
  form.Show();
  TButton* buttons[3];
  for (int i = 0; i < 3; ++i) {
    buttons[i] = new TButton(&form);
    buttons[i]->SetParent(&form);
    buttons[i]->SetBounds(10 * i, 24, 21, 21);
  }
  buttons[1]->Hide();
  auto* peer = DrawnOf(form.Peer());
  peer->events.Shown(false);
  CHECK(form.ActiveControl() == buttons[0]);
  peer->events.KeyPressed({TKey::Tab});
  CHECK(form.ActiveControl() == buttons[2]);
  peer->events.KeyPressed({TKey::Tab});
  CHECK(form.ActiveControl() == buttons[0]);
  int pressed = 0;
  buttons[0]->OnClick = [&pressed](TObject*) { ++pressed; };
  CHECK(peer->events.KeyPressed({TKey::Return}) && pressed == 1);
  form.SetBounds(-3, 348, 0, 0);
  CHECK(SurfaceOf(form.Peer())->frameLeft == 0 && SurfaceOf(form.Peer())->frameTop == 348);
  Headless().pixelsPerInch = 120;
  TForm big(nullptr);
  big.SetClientSize(416, 440);
  big.ScaleToScreen(120);
  CHECK(big.ClientWidth() == 512 && big.ClientHeight() == 542);
  Headless().pixelsPerInch = 96;
  const TMessageDialog dialog("Zorvanka", "a\rb", {mbYes, mbNo});
  CHECK(dialog.Lines().size() == 2 && dialog.Buttons().size() == 2 && dialog.Buttons()[0].Result == mrYes);
  for (const cases::DialogKey& c : cases::kDialogKeys) {
    const TDialogAction action = dialog.KeyPressed(c.key, c.focused);
    CHECK_ROW(action.What == c.what && (c.what == TDialogAction::None || action.Value == c.value),
              "dialog key \"%s\" on button %d: action %d, value %d; expected action %d, value %d", c.name, c.focused,
              action.What, action.Value, c.what, c.value);
  }
  TRgbImage pair;
  pair.Width = 2, pair.Height = 1, pair.Pixels = {0, 0, 0, 255, 255, 255};
  const TRgbImage wide = ResampleBitmap(pair, 8, 1);
  CHECK(wide.Pixels[0] == 0 && wide.Pixels[21] == 255 && wide.Pixels[9] > 0 && wide.Pixels[9] < wide.Pixels[12]);
}

// The icon, drawn at any size. At 32 x 32, its designed size, it is the design pixel for pixel; at
// every size it is opaque, made of the design's colours alone (no blend: every edge on a whole
// pixel), with each tile's outline at least a pixel wide along its cell's right and bottom edges.
#include "icon-32.xpm"

void Icon() {
  const auto pixel = [](const TRgbImage& icon, int x, int y) {
    std::uint32_t word;
    std::memcpy(&word, &icon.Pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.Width) + static_cast<std::size_t>(x)) * 4], 4);
    return word;
  };
  std::string colours[128];
  for (int i = 1; i <= 8; ++i) colours[static_cast<unsigned char>(kDesignedIcon[i][0])] = kDesignedIcon[i] + 5;
  const TRgbImage designed = resources::Icon(32);
  CHECK(designed.Width == 32 && designed.Height == 32 && designed.Layout == TPixelLayout::Xrgb32 && designed.Pixels.size() == 32 * 32 * 4);
  for (int y = 0; y < 32 && designed.Pixels.size() == 32 * 32 * 4; ++y)
    for (int x = 0; x < 32; ++x) {
      const std::uint32_t want = 0xFF000000u | static_cast<std::uint32_t>(std::stoul(colours[static_cast<unsigned char>(kDesignedIcon[9 + y][x])], nullptr, 16));
      CHECK_ROW(pixel(designed, x, y) == want, "icon at 32: pixel (%d, %d) is %08X, the design's %08X", x, y, pixel(designed, x, y), want);
    }
  const std::uint32_t palette[] = {0xFF202020, 0xFFF0C040, 0xFFFFF0B0, 0xFFA07010, 0xFF303060, 0xFF3C8C3C, 0xFF8CC85A};
  for (int size : {1, 2, 7, 16, 20, 24, 42, 48, 64, 100, 192, 256, 512}) {
    const TRgbImage icon = resources::Icon(size);
    CHECK_ROW(icon.Width == size && icon.Height == size && icon.Pixels.size() == static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4,
              "icon at %d: %d x %d, %zu bytes", size, icon.Width, icon.Height, icon.Pixels.size());
    if (icon.Pixels.size() != static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4) continue;
    int foreign = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        foreign += std::find(std::begin(palette), std::end(palette), pixel(icon, x, y)) == std::end(palette);
    CHECK_ROW(foreign == 0, "icon at %d: %d pixels in no colour of the design", size, foreign);
    if (size < 8) continue;  // below 8 pixels a cell is under 2 and its outline may fill it
    for (int cell = 0; cell < 15; ++cell) {
      // The cell's edges: 8 of the design's 32 units a cell, rounded to the nearest pixel.
      const int right = ((8 * (cell % 4) + 8) * size + 16) / 32, bottom = ((8 * (cell / 4) + 8) * size + 16) / 32;
      CHECK_ROW(pixel(icon, right - 1, bottom - 1) == 0xFF202020 && pixel(icon, right - 1, bottom - 2) == 0xFF202020,
                "icon at %d: tile %d has no outline at its corner (%d, %d)", size, cell + 1, right - 1, bottom - 1);
    }
  }
}

}  // namespace

int main() {
  Deals();
  RunTime();
  Toolkit();
  Icon();
  std::printf(failures ? "%d checks failed\n" : "all checks passed\n", failures);
  return failures ? 1 : 0;
}
