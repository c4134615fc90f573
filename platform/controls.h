// Controls of the window toolkit: fonts, the control tree, push buttons, picture views, tool bars.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/classes.h"
#include "platform/jpeg.h"
#include "platform/runtime.h"

class QWidget;
class QPainter;

// A colour: 0x00BBGGRR, or one of the system's colours below.
using TColor = std::int32_t;
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;  // a set of TFontStyle bits
constexpr std::uint8_t DEFAULT_CHARSET = 1;

// a * b / c rounded to the nearest, halves away from zero; c != 0.
int MulDiv(int a, int b, int c);

// A font as a control uses it. A negative Height is the character height in pixels without
// internal leading; Size is in points at PixelsPerInch.
class TFont {
 public:
  TFont();
  const String& Name() const { return name_; }
  void SetName(const String& name);
  int Height() const { return height_; }
  void SetHeight(int height);
  int Size() const;
  void SetSize(int points);
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  std::uint8_t Charset() const { return charset_; }
  void SetCharset(std::uint8_t charset);
  // Takes every setting of `other` (not its change handler).
  void Assign(const TFont& other);
  bool operator==(const TFont& other) const;

  std::function<void()> OnChange;

 private:
  void Changed();
  String name_ = "MS Sans Serif";
  int height_ = -11;
  int pixelsPerInch_;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  std::uint8_t charset_ = DEFAULT_CHARSET;
};

struct TRect {
  int Left, Top, Right, Bottom;
  bool operator==(const TRect&) const = default;
};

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

// A control with a window of its own: it can hold the focus and other controls.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner, QWidget* handle);
  ~TWinControl() override;

  QWidget* Handle() const { return handle_; }
  // Where child controls live; the handle itself unless a subclass says otherwise.
  virtual QWidget* ClientHandle() const { return handle_; }
  void SetParent(TWinControl* parent) override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }

  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
  bool Focused() const;
  // Visible up to the form, and enabled.
  bool CanFocus() const;
  void SetFocus();

  // Paints the picture-like controls that live on this control's surface, oldest first.
  void PaintGraphicControls(QPainter& painter) const;
  void ScaleBy(int m, int d) override;

 protected:
  void BoundsChanged() override;
  void VisibleChanged() override;
  void FontChanged() override;
  void AlignControls();
  virtual void ApplyFont();

 private:
  friend class TControl;
  QWidget* handle_;
  std::vector<TControl*> controls_;
  int tabOrder_ = -1;
  bool tabStop_ = true;
};

// A control without a window: its parent paints it.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
  virtual void Paint(QPainter& painter) = 0;

 protected:
  void BoundsChanged() override { Invalidate(); }
  void VisibleChanged() override { Invalidate(); }
  void Invalidate();

 private:
  TRect painted_{};
};

// A picture view holding a JPEG picture, decoded when it is first painted and drawn at its natural
// size from the view's top-left corner, cut off at the view's edges.
class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);
  // `jpeg` must outlive the view (the program's pictures are static data).
  void SetPicture(std::span<const unsigned char> jpeg);
  std::span<const unsigned char> Picture() const { return jpeg_; }
  // The decoded picture: decodes at the first call; null when the data is damaged (reported once on stderr).
  const TRgbImage* Bitmap();
  bool Decoded() const { return state_ != State::Pending; }
  void Paint(QPainter& painter) override;

 private:
  enum class State { Pending, Ready, Failed };
  std::span<const unsigned char> jpeg_;
  TRgbImage bitmap_;  // in the screen's own layout, painted without conversion
  State state_ = State::Pending;
};

// A push button. A click, or Space or Enter while it has the focus, calls OnClick.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  // Presses the button as a click would.
  void Click();
  TNotifyEvent OnClick;

 protected:
  void CaptionChanged() override;
};

// A tool bar strip without buttons: button face with a two-pixel etched line along its top.
class TToolBar : public TWinControl {
 public:
  explicit TToolBar(TComponent* AOwner);
};

// Runs an event handler for the toolkit: an exception it lets out is reported on stderr and the
// program goes on, as it would after an error message.
void CallHandler(const TNotifyEvent& handler, TObject* sender);
