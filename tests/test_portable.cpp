// The rules, the run-time library and the toolkit's logic (on the fake back end) without any
// test framework, so that the same checks run natively and, cross-built, under Wine.
#include <cstdio>
#include <cstring>
#include <string>

#include "cases.h"
#include "fake_backend.h"
#include "game/rules.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/random.h"

namespace {
int failures = 0;
#define CHECK(condition)                                                               \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition);     \
      ++failures;                                                                      \
    }                                                                                  \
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
  for (const cases::WorkedDeal& deal : cases::kWorkedDeals) CHECK(Board(deal.seed, gap) == deal.board && gap == deal.emptyCell);
  TRandom random(0);
  for (std::size_t i = 0; i < std::size(cases::kSeedZeroDraws); ++i) {
    const std::int32_t draw = random.Next(kDrawRange);
    CHECK(draw == cases::kSeedZeroDraws[i] && DirectionOf(draw) == cases::kSeedZeroDirections[i]);
  }
  for (std::uint32_t seed = 0; seed < 86400000u; seed += 86413) {
    TRandom r(seed);
    TNumbers numbers{};
    Deal(numbers, gap, r);
    CHECK(IsPermutation(numbers) && numbers[static_cast<std::size_t>(gap)] == 0 && IsSolvable(numbers));
  }
  for (const cases::CellPair& pair : cases::kCellPairs) CHECK(AreNeighbours(pair.a, pair.b) == pair.neighbours);
}

// Numbers as plain text, code page 1251, rounding.
void RunTime() {
  CHECK(IntToStr(0) == "0" && IntToStr(15) == "15" && IntToStr(-2147483647 - 1) == "-2147483648");
  for (const cases::NumberText& number : cases::kNumberTexts) {
    bool refused = false;
    std::int32_t value = 0;
    try {
      value = StrToInt(number.text);
    } catch (const EConvertError&) {
      refused = true;
    }
    CHECK(refused == !number.valid && value == number.value);
  }
  CHECK(Cp1251ToUnicode(0xCF) == 0x041F && Cp1251ToUnicode(0xB9) == 0x2116 && Cp1251ToUnicode(0x98) == 0xFFFD &&
        Cp1251ToUnicode(0xA8) == 0x0401 && Cp1251ToUnicode(0x88) == 0x20AC);
  for (const cases::Rounding& r : cases::kRoundings) CHECK(MulDivRound(r.a, r.b, r.c) == r.expected);
}

// Tab order, fitting the layout, the frame's position and the dialog's keys on the fake back end.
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
  auto* peer = FakeOf(form.Peer());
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
  CHECK(peer->frameLeft == 0 && peer->frameTop == 348);
  Fake().pixelsPerInch = 120;
  TForm big(nullptr);
  big.SetClientSize(416, 440);
  big.ScaleToScreen(120);
  CHECK(big.ClientWidth() == 512 && big.ClientHeight() == 542);
  Fake().pixelsPerInch = 96;
  const TMessageDialog dialog("Zorvanka", "a\rb", {mbYes, mbNo});
  CHECK(dialog.Lines().size() == 2 && dialog.Buttons().size() == 2 && dialog.Buttons()[0].Result == mrYes);
  for (const cases::DialogKey& c : cases::kDialogKeys) {
    const TDialogAction action = dialog.KeyPressed(c.key, c.focused);
    if (action.What != c.what || (c.what != TDialogAction::None && action.Value != c.value))
      std::fprintf(stderr, "dialog key \"%s\": got %d/%d\n", c.name, action.What, action.Value);
    CHECK(action.What == c.what && (c.what == TDialogAction::None || action.Value == c.value));
  }
  TRgbImage pair;
  pair.Width = 2, pair.Height = 1, pair.Pixels = {0, 0, 0, 255, 255, 255};
  const TRgbImage wide = ResampleBitmap(pair, 8, 1);
  CHECK(wide.Pixels[0] == 0 && wide.Pixels[21] == 255 && wide.Pixels[9] > 0 && wide.Pixels[9] < wide.Pixels[12]);
}
}  // namespace

int main() {
  Deals();
  RunTime();
  Toolkit();
  std::printf(failures ? "%d checks failed\n" : "all checks passed\n", failures);
  return failures ? 1 : 0;
}
