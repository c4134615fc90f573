// Base objects of the window toolkit: TObject, ownership through TComponent, event handlers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TObject {
 public:
  virtual ~TObject() = default;
};

// An event handler; Sender is the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Runs an event handler for the toolkit: an exception it lets out is reported on stderr and the
// program goes on, as it would after an error message. (A build without C++ exceptions, as the
// web page's is, cannot catch it: there a throw ends the program, and the page says so.)
void CallHandler(const TNotifyEvent& handler, TObject* sender);

// A named component. Its owner destroys it, together with everything else it owns, newest first.
class TComponent : public TObject {
 public:
  // AOwner may be null: then whoever created the component deletes it.
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Whoever destroys this component, or null.
  TComponent* Owner() const { return owner_; }
  // What this component owns, oldest first; 0 <= index < ComponentCount().
  int ComponentCount() const { return static_cast<int>(owned_.size()); }
  TComponent* Components(int index) const { return owned_.at(static_cast<std::size_t>(index)).get(); }

 protected:
  // Destroys everything this component owns, newest first.
  void DestroyComponents();

 private:
  std::string name_;
  TComponent* owner_;
  std::vector<std::unique_ptr<TComponent>> owned_;
};
