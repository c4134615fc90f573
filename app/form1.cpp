// The main window's definition: settings, components and menu, as the window is designed.
#include "app/form1.h"

#include "resources/resources.h"

TForm1* Form1 = nullptr;

namespace {
constexpr int kTileSize = 105;  // tiles overlap their neighbours by one pixel
constexpr int kPictureSize = 417;
constexpr int kGridTop = 24;

TImage* NewImage(TForm* form, const char* name, std::span<const unsigned char> jpeg) {
  auto* image = new TImage(form);
  image->SetName(name);
  image->SetParent(form);
  image->SetBounds(0, kGridTop, kPictureSize, kPictureSize);
  image->SetPicture(jpeg);
  return image;
}

TMenuItem* NewMenuItem(TForm* form, const char* name, const char* caption, TNotifyEvent onClick) {
  auto* item = new TMenuItem(form);
  item->SetName(name);
  item->SetCaption(caption);
  item->OnClick = std::move(onClick);
  return item;
}
}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  // The window.
  SetName("Form1");
  SetCaption("Zorvanka.");
  SetBorderStyle(bsSingle);
  SetBorderIcons({biSystemMenu, biMinimize});
  SetPosition(poDesigned);
  SetBounds(211, 348, 0, 0);  // the frame's outer corner; the size follows the client area
  SetClientSize(416, 440);
  SetColor(clBtnFace);
  Font().SetName("MS Sans Serif");
  Font().SetHeight(-11);
  Font().SetCharset(DefaultCharset);
  Font().SetColor(clWindowText);
  Font().SetStyle(0);
  SetIcon(resources::Icon);
  OnActivate = [this](TObject* sender) { FormActivate(sender); };

  // The menu.
  MainMenu1 = new TMainMenu(this);
  MainMenu1->SetName("MainMenu1");
  Game1 = NewMenuItem(this, "Game1", "Game", nullptr);
  New1 = NewMenuItem(this, "New1", "New", [this](TObject* sender) { FormActivate(sender); });
  Exit1 = NewMenuItem(this, "Exit1", "Exit", [this](TObject* sender) { Exit1Click(sender); });
  MainMenu1->Items()->Add(Game1);
  Game1->Add(New1);
  Game1->Add(Exit1);
  SetMenu(MainMenu1);

  // The children, in the order they are created (later ones lie on top).
  //                 name      picture
  Image1 = NewImage(this, "Image1", resources::Picture1);
  Image2 = NewImage(this, "Image2", resources::Picture2);
  Image3 = NewImage(this, "Image3", resources::Picture3);
  Image4 = NewImage(this, "Image4", resources::Picture4);
  Image5 = NewImage(this, "Image5", resources::Picture5);
  Image6 = NewImage(this, "Image6", resources::Picture6);
  Image7 = NewImage(this, "Image7", resources::Picture7);

  ToolBar1 = new TToolBar(this);
  ToolBar1->SetName("ToolBar1");
  ToolBar1->SetParent(this);
  ToolBar1->SetBounds(0, 0, 416, 25);
  ToolBar1->SetAlign(alTop);
  ToolBar1->SetCaption("ToolBar1");
  ToolBar1->SetTabStop(false);

  // The tiles in tab order (1 .. 16), each with its name and its place on the grid.
  const struct { TButton** field; const char* name; int left, top; } tiles[] = {
      {&Button1, "Button1", 0, 24},      {&Button2, "Button2", 104, 24},
      {&Button3, "Button3", 208, 24},    {&Button4, "Button4", 312, 24},
      {&Button5, "Button5", 0, 128},     {&Button6, "Button6", 104, 128},
      {&Button7, "Button7", 208, 128},   {&Button8, "Button8", 312, 128},
      {&Button9, "Button9", 0, 232},     {&Button10, "Button10", 104, 232},
      {&Button11, "Button11", 208, 232}, {&Button12, "Button12", 312, 232},
      {&Button13, "Button13", 0, 336},   {&Button14, "Button14", 104, 336},
      {&Button15, "Button15", 208, 336}, {&Button16, "Button16", 312, 336},
  };
  int tabOrder = 1;
  for (const auto& tile : tiles) {
    auto* button = new TButton(this);
    button->SetName(tile.name);
    button->SetParent(this);
    button->SetBounds(tile.left, tile.top, kTileSize, kTileSize);
    button->SetCaption(tile.name);
    button->SetTabOrder(tabOrder++);
    button->OnClick = [this](TObject* sender) { ButtonClick(sender); };
    *tile.field = button;
  }
}

void TForm1::Exit1Click(TObject*) { Close(); }
