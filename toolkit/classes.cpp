// Base objects of the window toolkit: ownership through TComponent, and running event handlers.
#include "toolkit/classes.h"

#include <cstdio>
#include <exception>

// ---- event handlers --------------------------------------------------------------------------

void CallHandler(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) return;
  try {
    handler(sender);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zorvanka: %s\n", error.what());
  }
}

// ---- TComponent ------------------------------------------------------------------------------

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_) owner_->owned_.emplace_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) {
    for (auto& owned : owner_->owned_)
      if (owned.get() == this) (void)owned.release();
    std::erase(owner_->owned_, nullptr);
  }
}

void TComponent::DestroyComponents() {
  while (!owned_.empty()) {
    TComponent* last = owned_.back().release();
    owned_.pop_back();
    last->owner_ = nullptr;
    delete last;
  }
}

