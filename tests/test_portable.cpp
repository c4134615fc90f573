// The rules, the run-time library and the toolkit's logic (on the fake back end) without any
// test framework, so that the same checks run natively and, cross-built, under Wine.
#include <cstdio>
#include <cstring>
#include <string>

#include "fake_backend.h"
#include "game/rules.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/runtime.h"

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

// The worked deals, the generator's first draws and the invariants of every deal.
void Deals() {
  std::int32_t gap = -1;
  CHECK(Board(0, gap) == "4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12" && gap == 7);
  CHECK(Board(1, gap) == "4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12" && gap == 7);
  CHECK(Board(43200000, gap) == "10 0 2 4 / 15 5 14 6 / 9 1 3 7 / 13 8 11 12" && gap == 1);
  CHECK(Board(73766, gap) == "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 0" && gap == 15);
  TRandom random(0);
  for (std::int32_t draw : {0, 240192, 6590741, 1550619, 2089026}) CHECK(random.Next(kDrawRange) == draw);
  for (std::uint32_t seed = 0; seed < 86400000u; seed += 86413) {
    TRandom r(seed);
    TNumbers numbers{};
    Deal(numbers, gap, r);
    CHECK(IsPermutation(numbers) && numbers[static_cast<std::size_t>(gap)] == 0 && IsSolvable(numbers));
  }
  CHECK(AreNeighbours(6, 7) && AreNeighbours(1, 5) && !AreNeighbours(3, 4) && !AreNeighbours(11, 12) &&
        !AreNeighbours(0, 5) && !AreNeighbours(9, 9));
}

// Numbers as plain text, code page 1251, rounding.
void RunTime() {
  CHECK(IntToStr(0) == "0" && IntToStr(15) == "15" && IntToStr(-2147483647 - 1) == "-2147483648");
  CHECK(StrToInt("15") == 15 && StrToInt("+7") == 7);
  bool refused = false;
  try {
    StrToInt("Button1");
  } catch (const EConvertError&) {
    refused = true;
  }
  CHECK(refused);
  CHECK(Cp1251ToUnicode(0xCF) == 0x041F && Cp1251ToUnicode(0xB9) == 0x2116 && Cp1251ToUnicode(0x98) == 0xFFFD &&
        Cp1251ToUnicode(0xA8) == 0x0401 && Cp1251ToUnicode(0x88) == 0x20AC);
  CHECK(MulDiv(-11, 120, 96) == -14 && MulDiv(25, 96, 72) == 33 && MulDiv(-1, 1, 2) == -1);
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
  form.WindowShown(false);
  CHECK(form.ActiveControl() == buttons[0]);
  form.KeyDown({TKey::Tab});
  CHECK(form.ActiveControl() == buttons[2]);
  form.KeyDown({TKey::Tab});
  CHECK(form.ActiveControl() == buttons[0]);
  form.SetBounds(-3, 348, 0, 0);
  auto* peer = dynamic_cast<FakeFormPeer*>(form.Peer());
  CHECK(peer->frameLeft == 0 && peer->frameTop == 348);
  Fake().pixelsPerInch = 120;
  TForm big(nullptr);
  big.SetClientSize(416, 440);
  big.ScaleToScreen(120);
  CHECK(big.ClientWidth() == 512 && big.ClientHeight() == 542);
  Fake().pixelsPerInch = 96;
  const TMessageDialog dialog("Zorvanka", "a\rb", {mbYes, mbNo});
  CHECK(dialog.Lines().size() == 2 && dialog.Buttons().size() == 2 && dialog.Buttons()[0].Result == mrYes);
  CHECK(dialog.KeyDown({TKey::Escape}, 0).Value == mrNo);
  CHECK(dialog.KeyDown({TKey::Letter, 'Y', false, true, false}, 1).Value == mrYes);
  CHECK(dialog.KeyDown({TKey::Right}, 1).What == TMessageDialog::Action::Focus && dialog.KeyDown({TKey::Right}, 1).Value == 0);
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
