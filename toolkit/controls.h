// Controls of the window toolkit: the control tree, push buttons, picture views, tool bars.
// Each control keeps its settings here; a control with a window of its own has a peer from the
// back end that shows them.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/classes.h"
#include "toolkit/graphics.h"
#include "runtime/text.h"

// The screen the program runs on.
class TScreen {
 public:
  int PixelsPerInch() const;
  // Tests pretend another density (0: the real one again).
  void SetPixelsPerInchForTesting(int ppi) { testPixelsPerInch_ = ppi; }

 private:
  int testPixelsPerInch_ = 0;
};
extern TScreen* const Screen;

enum TAlign { alNone, alTop };

class TWinControl;

// Something with a place inside a parent window control.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  // Moves the control into `parent` (null: out of any), on top of its siblings.
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  void SetBounds(int left, int top, int width, int height);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);

  // Whether the control shows when its parent does.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  const String& Caption() const { return caption_; }
  void SetCaption(const String& caption);

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  // While true, the control takes its parent's font; changing Font itself ends that.
  bool ParentFont() const { return parentFont_; }

  // Scales every edge by m / d (nearest pixel); an aligned control keeps its height.
  virtual void ScaleBy(int m, int d);

 protected:
  virtual void BoundsChanged() {}
  virtual void VisibleChanged() {}
  virtual void CaptionChanged() {}
  virtual void FontChanged() {}
  void ParentFontChanged(const TFont& font);
  friend class TWinControl;

 private:
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool parentFont_ = true;
  bool takingParentFont_ = false;
  String caption_;
  TFont font_;
};

// A control with a native window of its own (its peer): it can hold the focus and other controls.
class TWinControl : public TControl {
 public:
  // `peer` is the native window the back end made for this control: a TControlPeer, or a form's
  // top-level window, which never takes a parent.
  TWinControl(TComponent* AOwner, std::unique_ptr<TWindowPeer> peer);
  ~TWinControl() override;

  TWindowPeer* Peer() const { return peer_.get(); }
  void SetParent(TWinControl* parent) override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }
  // The width of the area the children live in.
  virtual int ClientWidth() const { return Width(); }

  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
  // Visible, and so are its parents up to the form.
  bool CanFocus() const;

  // Paints the picture-like controls that live on this control's surface, oldest first.
  void PaintGraphicControls(TCanvas& canvas) const;
  // Asks for part of the client area to be painted again.
  void Invalidate(const TRect& rect) { peer_->Invalidate(rect); }
  void ScaleBy(int m, int d) override;

 protected:
  void BoundsChanged() override;
  void VisibleChanged() override;
  void FontChanged() override;
  void AlignControls();
  // The window has just appeared: all of it is to be painted.
  void Appeared();

 private:
  friend class TControl;
  std::unique_ptr<TWindowPeer> peer_;
  TControlPeer* childPeer_;  // peer_ as a control's window inside a parent; null for a form
  std::vector<TControl*> controls_;
  int tabOrder_ = -1;
  bool tabStop_ = true;
};

// A control without a window: its parent paints it.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
  virtual void Paint(TCanvas& canvas) = 0;

 protected:
  void BoundsChanged() override { Invalidate(); }
  void VisibleChanged() override { Invalidate(); }
  void Invalidate();

 private:
  TRect painted_{};
};

// A picture view holding a JPEG picture, decoded when it is first painted. It is drawn from the
// view's top-left corner, cut off at the view's edges: at its natural size while the view has the
// picture's size (as designed); otherwise resampled to the view's size at the first painting at
// that size (and kept), so a view fitted to the screen shows the whole picture.
class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);
  // `jpeg` must outlive the view (the program's pictures are static data).
  void SetPicture(std::span<const unsigned char> jpeg);
  // The decoded picture: decodes at the first call once the back end has the data (PictureArrived);
  // null until then, and when the data is damaged (reported once on stderr).
  const TRgbImage* Bitmap();
  // What is painted: the decoded picture, or its copy resampled to the view's size (made at the
  // first painting at that size, and kept); null when the data is damaged.
  const TRgbImage* Painted();
  void Paint(TCanvas& canvas) override;

 protected:
  // Shown, it asks for its picture's bytes at once (PictureArrived), so that a page which fetches
  // them has them on the way while the window is still being set up, not from its first painting.
  void VisibleChanged() override;

 private:
  enum class State { Pending, Ready, Failed };
  std::span<const unsigned char> jpeg_;
  TRgbImage bitmap_;  // decoded straight into the layout a canvas draws (Xrgb32)
  TRgbImage scaled_;  // bitmap_ at the view's size, when that differs
  State state_ = State::Pending;
};

// A push button. A click, or Space or Enter while it has the focus (the form sees to the keys),
// calls OnClick; while it has the focus it is drawn as the default button.
class TButton : private TButtonEvents, public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  TButtonPeer* Peer() const { return dynamic_cast<TButtonPeer*>(TWinControl::Peer()); }
  // Presses the button as a click would.
  void Click();
  // Drawn as the default button now (it has the focus).
  bool ShowsAsDefault() const { return showsAsDefault_; }
  TNotifyEvent OnClick;

 protected:
  void CaptionChanged() override;

 private:
  void Clicked() override { Click(); }
  // The default button follows the focus.
  void FocusChanged(bool focused) override;
  bool showsAsDefault_ = false;
};

// A tool bar strip without buttons: button face with a two-pixel etched line along its top. The
// arrow keys stop on it, Tab does not. Its caption is drawn nowhere: it is the name a screen
// reader reads for it.
class TToolBar : private TPaintEvents, public TWinControl {
 public:
  explicit TToolBar(TComponent* AOwner);
  TToolBarPeer* Peer() const { return dynamic_cast<TToolBarPeer*>(TWinControl::Peer()); }

 protected:
  void CaptionChanged() override;

 private:
  void Paint(TCanvas& canvas) override;
};
