// Forms and the application object: the top-level window, its frame, activation and keyboard
// focus, and the message loop.
#pragma once

#include <set>

#include "toolkit/controls.h"
#include "toolkit/menus.h"

enum TBorderStyle { bsSingle, bsSizeable };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize };
using TBorderIcons = std::set<TBorderIcon>;
enum TPosition { poDesigned };

// A top-level window with an optional menu bar above its client area.
class TForm : private TFormEvents, public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  TFormPeer* Peer() const { return dynamic_cast<TFormPeer*>(TWinControl::Peer()); }

  // The title bar text.
  using TControl::Caption;
  using TControl::SetCaption;
  // Left and Top (SetBounds) are those of the frame's outer corner; a negative one is raised to
  // 0. The window's size follows from the client area and the frame, not from Width and Height.
  int ClientWidth() const override { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  void SetClientSize(int width, int height);
  // A single frame cannot be resized, and has no maximise box.
  void SetBorderStyle(TBorderStyle style);
  void SetBorderIcons(const TBorderIcons& icons);
  // Nothing to apply: the only position there is, poDesigned, is where Left and Top say (not
  // centred).
  void SetPosition(TPosition) {}
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  void SetMenu(TMainMenu* menu);
  TMainMenu* Menu() const { return menu_; }
  // The icon, drawn at whatever size the back end asks for (not null).
  void SetIcon(TIconDrawing icon);

  // The control that holds the focus inside the form, or null when the form itself has it.
  TWinControl* ActiveControl() const;
  // The form is the active window.
  bool Active() const { return Peer()->Active(); }
  // Moves the focus to the next (or previous) control in tab order after `current` (null: from
  // the start), going round; only visible controls, and only tab stops if asked.
  void SelectNext(TWinControl* current, bool forward, bool tabStopsOnly);
  // The height of `text` in the form's font, in pixels: a line's height, whatever the text.
  int TextHeight(const String& text) const;
  // Fits the layout, designed for 96 pixels per inch and a font whose "0" is 13 pixels high,
  // to a screen of `pixelsPerInch`. Called once, when the form is created.
  void ScaleToScreen(int pixelsPerInch);

  // Closes the window; closing the main form ends the message loop.
  void Close();
  // The window has reported Closed and has not been shown since.
  bool IsClosed() const { return closed_; }

  // Raised once, at the form's first activation, before it is first painted (or, if it was shown
  // minimised, when it is first restored).
  TNotifyEvent OnActivate;

 protected:
  void BoundsChanged() override;
  void VisibleChanged() override;
  void CaptionChanged() override;

 private:
  // What the window reports.
  // The first activation raises OnActivate, after the focus went to the first tab stop.
  void Shown(bool minimised) override;
  // Tab, Shift+Tab and the arrows move the focus; Enter and Space press the focused button.
  bool KeyPressed(const TKeyPress& key) override;
  // The focus is kept at deactivation and given back at the next activation, to the control the
  // toolkit last knew focused, whatever the window system did with it in between.
  void Activated(bool active) override;
  // The form's colour, then the picture-like controls.
  void Paint(TCanvas& canvas) override;
  // Closing the main form ends the message loop.
  void Closed() override;
  friend class TButton;
  friend class TWinControl;
  // The control that has the focus, as the toolkit last moved it or heard of it (null: the form).
  void NoteFocus(TWinControl* control) { focusKept_ = control; }

  void ApplyFrame();
  int clientWidth_ = 0, clientHeight_ = 0;
  TBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TColor color_ = clBtnFace;
  bool activated_ = false;
  bool closed_ = false;
  TMainMenu* menu_ = nullptr;
  TWinControl* focusKept_ = nullptr;  // looked for among the controls before it is used
};

// The application: its title, its forms and the message loop.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;
  // Starts the window system (unless something else has already) with the program's own settings.
  void Initialize();
  const String& Title() const { return title_; }
  void SetTitle(const String& title) { title_ = title; }
  // Creates a form owned by the application and fits it to the screen; the first becomes MainForm.
  template <class F>
  void CreateForm(F*& reference) {
    reference = new F(this);
    AddForm(reference);
  }
  TForm* MainForm() const { return mainForm_; }
  // The form that is the active window, or null.
  TForm* ActiveForm() const;
  // Shows the main form, runs the message loop until it closes, then finalizes.
  void Run();
  // Destroys the forms, then the window system that Initialize started.
  void Finalize();

 private:
  void AddForm(TForm* form);
  String title_;
  TForm* mainForm_ = nullptr;
};
extern TApplication* const Application;
