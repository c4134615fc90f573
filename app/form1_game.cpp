// The main window's game: the deal (FormActivate) and a tile's click (ButtonClick).
#include "app/form1.h"
#include "game/rules.h"
#include "game/texts.h"
#include "runtime/clock.h"
#include "runtime/number_text.h"
#include "toolkit/dialogs.h"

void TForm1::FormActivate(TObject*) {
  Randomize();
  Tiles = {Button1, Button2,  Button3,  Button4,  Button5,  Button6,  Button7,  Button8,
           Button9, Button10, Button11, Button12, Button13, Button14, Button15, Button16};
  Pictures = {Image1, Image2, Image3, Image4, Image5, Image6, Image7};

  // From the solved order; the picture comes from the tick count, not from the generator.
  Deal(Numbers, EmptyCell, RandomState(), [this] {
    for (TImage* picture : Pictures) picture->Hide();
    Pictures[TickCount() % kPictures]->Show();
  });

  for (int c = 0; c < kCells; ++c) {
    TButton* tile = Tiles[static_cast<std::size_t>(c)];
    tile->Font().SetSize(25);
    tile->SetCaption(IntToStr(Numbers[static_cast<std::size_t>(c)]));
    tile->Show();
  }
  Tiles[static_cast<std::size_t>(EmptyCell)]->Hide();
}

namespace {
// The captions are the state of play: solved when cells 0 .. 14 read 1 .. 15.
bool CaptionsInOrder(const std::array<TButton*, kCells>& tiles) {
  bool solved = true;
  for (int c = 0; c < kCells - 1; ++c)
    if (StrToInt(tiles[static_cast<std::size_t>(c)]->Caption()) != c + 1) solved = false;
  return solved;
}
}  // namespace

void TForm1::ButtonClick(TObject* Sender) {
  for (int c = 0; c < kCells; ++c)
    if (Tiles[static_cast<std::size_t>(c)] == Sender) ClickedCell = c;

  if (AreNeighbours(ClickedCell, EmptyCell)) {
    TButton* gap = Tiles[static_cast<std::size_t>(EmptyCell)];
    TButton* clicked = Tiles[static_cast<std::size_t>(ClickedCell)];
    const String gapCaption = gap->Caption();
    gap->Show();
    gap->SetCaption(clicked->Caption());
    clicked->SetCaption(gapCaption);
    clicked->Hide();
    EmptyCell = ClickedCell;
  }

  if (!CaptionsInOrder(Tiles)) return;
  for (TButton* tile : Tiles) tile->Hide();
  switch (MessageDlg(WinText, {mbYes, mbNo})) {
    case mrYes:
      for (TButton* tile : Tiles) tile->Show();
      FormActivate(Sender);
      break;
    case mrNo:
      Close();
      break;
    default:  // closed from its frame: the picture stays whole until "New"
      break;
  }
}
