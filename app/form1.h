// The main window: its components, its handlers and the board state of the game.
#pragma once

#include <array>
#include <cstdint>

#include "toolkit/controls.h"
#include "toolkit/forms.h"
#include "toolkit/menus.h"

class TForm1 : public TForm {
 public:
  // Components, in the order of the window's definition; the window owns them all.
  TImage* Image1;
  TMainMenu* MainMenu1;
  TImage* Image2;
  TImage* Image3;
  TImage* Image4;
  TImage* Image5;
  TMenuItem* Game1;
  TMenuItem* New1;
  TMenuItem* Exit1;
  TToolBar* ToolBar1;
  TButton* Button1;
  TButton* Button2;
  TButton* Button3;
  TButton* Button4;
  TButton* Button5;
  TButton* Button6;
  TButton* Button7;
  TButton* Button8;
  TButton* Button9;
  TButton* Button10;
  TButton* Button11;
  TButton* Button12;
  TButton* Button13;
  TButton* Button14;
  TButton* Button15;
  TButton* Button16;
  TImage* Image6;
  TImage* Image7;

  // "Exit": closes the window, which ends the program.
  void Exit1Click(TObject* Sender);
  // A tile's click: slides it into the gap if they are neighbours, then tests for a win.
  // Sender is one of Button1 .. Button16; a deal has run before.
  void ButtonClick(TObject* Sender);
  // Deals a new game; the first activation and "New" call it.
  void FormActivate(TObject* Sender);

  explicit TForm1(TComponent* AOwner);

  // Board state. After a deal the tile captions hold the arrangement, and the one hidden tile,
  // Tiles[EmptyCell], is the gap with caption "0"; Numbers only serves the deal.
  std::array<TButton*, 16> Tiles{};     // Button1 .. Button16: cell c is shown by Button(c + 1)
  std::array<std::int32_t, 16> Numbers{};
  std::array<TImage*, 7> Pictures{};    // Image1 .. Image7
  std::int32_t EmptyCell = 0;           // the gap's cell, 0 .. 15
  std::int32_t ClickedCell = 0;         // the cell clicked last, 0 .. 15
};

extern TForm1* Form1;
