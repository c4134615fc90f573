// Menus: the item tree and its handlers; the back end's peers show the entries.
#include "toolkit/menus.h"

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), peer_(Backend().CreateMenuItem(*this)) {}

TMenuItem::~TMenuItem() {
  if (parent_) std::erase(parent_->items_, this);
  for (TMenuItem* item : items_) item->parent_ = nullptr;
}

void TMenuItem::SetCaption(const String& caption) {
  caption_ = caption;
  peer_->SetCaption(TCaption::Parse(caption));
}

void TMenuItem::Add(TMenuItem* item) {
  items_.push_back(item);
  item->parent_ = this;
  if (bar_) bar_->Add(item->peer_.get());
  else peer_->Add(item->peer_.get());
}

void TMenuItem::Click() { CallHandler(OnClick, this); }

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), bar_(Backend().CreateMenuBar()), items_(new TMenuItem(this)) {
  items_->bar_ = bar_.get();
}

TMainMenu::~TMainMenu() {
  // The root item goes first (it is owned by this menu), then the bar.
  DestroyComponents();
}
