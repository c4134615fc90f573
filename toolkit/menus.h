// Menus of the window toolkit: a main menu bar of items, each with a caption, a handler or a submenu.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/classes.h"
#include "runtime/text.h"

class TMenuItem : private TMenuItemEvents, public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const String& Caption() const { return caption_; }
  void SetCaption(const String& caption);
  // Makes `item` the last entry of this item's submenu.
  void Add(TMenuItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  // Chooses the item as a click on it would.
  void Click();
  TMenuItemPeer* Peer() const { return peer_.get(); }

  TNotifyEvent OnClick;

 private:
  friend class TMainMenu;
  void Chosen() override { Click(); }
  String caption_;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
  std::unique_ptr<TMenuItemPeer> peer_;
  TMenuBarPeer* bar_ = nullptr;  // set on a main menu's root: its entries go on the bar
};

// The menu bar of a form; its Items are the entries on the bar.
class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  TMenuItem* Items() const { return items_; }
  TMenuBarPeer* Peer() const { return bar_.get(); }

 private:
  std::unique_ptr<TMenuBarPeer> bar_;
  TMenuItem* items_;
};
