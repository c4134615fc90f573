// Menus on Qt actions: an item is an action; an item with entries carries a QMenu for them.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/menus.h"
#include "platform/qt_widgets.h"

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(new QAction) {
  QObject::connect(action_, &QAction::triggered, action_, [this] { Click(); });
}

TMenuItem::~TMenuItem() {
  if (parent_) std::erase(parent_->items_, this);
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  delete submenu_;
  delete action_;
}

void TMenuItem::SetCaption(const String& caption) {
  caption_ = caption;
  action_->setText(ToQString(caption));
}

void TMenuItem::Add(TMenuItem* item) {
  items_.push_back(item);
  item->parent_ = this;
  if (bar_) {
    bar_->addAction(item->action_);
    return;
  }
  if (!submenu_) {
    submenu_ = new QMenu;
    action_->setMenu(submenu_);
  }
  submenu_->addAction(item->action_);
}

void TMenuItem::Click() { CallHandler(OnClick, this); }

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(this)), bar_(new QMenuBar) {
  items_->bar_ = bar_;
}

TMainMenu::~TMainMenu() {
  items_->bar_ = nullptr;
  delete bar_;
}
