// The web back end: the message loop over the page's queue of reports (the page goes on running
// while the loop waits: the module is built with Asyncify), the screen as the page sees it, the
// window font's measures, and the modal dialog as a <dialog> element.
#include <emscripten.h>

#include "platform/rtl/codepage.h"
#include "platform/web/web_backend.h"

namespace {

EM_ASYNC_JS(void, JsNextEvent, (TPageEvent* out), { HEAP32.set(await Zv.next(), out >> 2); });
EM_JS(int, JsTakeEvent, (TPageEvent* out), {
  const event = Zv.take();
  if (event) HEAP32.set(event, out >> 2);
  return event ? 1 : 0;
});
EM_JS(int, JsLineHeight, (const char* name, int height, int style),
      { return Zv.fontHeight(UTF8ToString(name), height, style); });
EM_JS(int, JsScreenWidth, (), { return Zv.screenSize()[0]; });
EM_JS(int, JsScreenHeight, (), { return Zv.screenSize()[1]; });
EM_JS(void, JsMessageTextSize, (const char* text, int wrap, int* size), {
  const measured = Zv.messageTextSize(Zv.lines(UTF8ToString(text)), wrap);
  HEAP32[size >> 2] = measured[0];
  HEAP32[(size >> 2) + 1] = measured[1];
});
EM_JS(void, JsMessageButtonSize, (const char* caption, int* size), {
  const measured = Zv.messageButtonSize(UTF8ToString(caption));
  HEAP32[size >> 2] = measured[0];
  HEAP32[(size >> 2) + 1] = measured[1];
});
EM_JS(void, JsOpenDialog, (const char* title, const char* text, int wrap, int tl, int tt, int tw, int th, int cw, int ch), {
  Zv.dialogLayout = {title: UTF8ToString(title), lines: Zv.lines(UTF8ToString(text)), wrap: wrap,
                     text: [tl, tt, tw, th], client: [cw, ch], buttons: []};
});
EM_JS(void, JsDialogButton, (const char* caption, int l, int t, int w, int h),
      { Zv.dialogLayout.buttons.push([UTF8ToString(caption), l, t, w, h]); });
EM_JS(void, JsShowDialog, (), { Zv.openDialog(Zv.dialogLayout); delete Zv.dialogLayout; });
EM_JS(void, JsDialogFocus, (int index), { Zv.dialogFocus(index); });
EM_JS(void, JsCloseDialog, (), { Zv.closeDialog(); });

// The page's functions still take a dialog's text whole, its lines joined by CR.
std::string JoinedUtf8(const std::vector<String>& lines) {
  String text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r" : "") + lines[i];
  return Cp1251ToUtf8(text);
}

class WebBackend : public TBackend {
 public:
  void Initialize() override {}
  void Finalize() override {}

  void Run() override {
    quit_ = false;
    while (!quit_) DispatchPageEvent(NextPageEvent());
  }
  void Quit() override { quit_ = true; }

  // The page's unit is the CSS pixel, 96 to the inch whatever the device; the device's own
  // pixels are the canvases' business (WebCanvas).
  int ScreenPixelsPerInch() const override { return 96; }
  // The page's controls keep their sizes in CSS pixels.
  int ControlPixelsPerInch() const override { return 96; }
  TSize ScreenSize() const override { return {JsScreenWidth(), JsScreenHeight()}; }
  int LineHeight(const TFont& font) const override {
    return JsLineHeight(Cp1251ToUtf8(font.Name()).c_str(), font.Height(), PageFontStyle(font.Style()));
  }
  TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth) const override {
    int size[2] = {0, 0};
    JsMessageTextSize(JoinedUtf8(lines).c_str(), wrapWidth, size);
    return {size[0], size[1]};
  }
  TSize MessageButtonSize(const String& caption) const override {
    int size[2] = {0, 0};
    JsMessageButtonSize(Cp1251ToUtf8(caption).c_str(), size);
    return {size[0], size[1]};
  }

  std::unique_ptr<TFormPeer> CreateForm(TFormEvents& form) override { return CreateWebForm(form); }
  std::unique_ptr<TButtonPeer> CreateButton(TButtonEvents& button) override { return CreateWebButton(button); }
  std::unique_ptr<TControlPeer> CreateToolBar(TPaintEvents& toolBar) override { return CreateWebStrip(toolBar); }
  std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItemEvents& item) override { return CreateWebMenuItem(item); }
  std::unique_ptr<TMenuBarPeer> CreateMenuBar() override { return CreateWebMenuBar(); }

  // A <dialog> shown modally: the page makes everything behind it inert, so the owner takes no
  // input. Its own loop reads the page's reports until an answer comes.
  TModalResult ShowMessageDialog(const TDialogLayout& layout, const TDialogEvents& events, TFormPeer*) override {
    const TRect& t = layout.TextBounds;
    JsOpenDialog(Cp1251ToUtf8(layout.Title).c_str(), JoinedUtf8(layout.Lines).c_str(), layout.WrapWidth, t.Left, t.Top, t.Width(),
                 t.Height(), layout.Client.Width, layout.Client.Height);
    for (const TDialogLayout::Button& b : layout.Buttons)
      JsDialogButton(Cp1251ToUtf8(b.Caption).c_str(), b.Bounds.Left, b.Bounds.Top, b.Bounds.Width(), b.Bounds.Height());
    JsShowDialog();
    TModalResult answer = mrNone;
    while (answer == mrNone) {
      const TPageEvent event = NextPageEvent();
      switch (event.What) {
        case TPageEvent::DialogButton:
          if (event.Button >= 0 && event.Button < static_cast<int>(layout.Buttons.size()))
            answer = layout.Buttons[static_cast<std::size_t>(event.Button)].Result;
          break;
        case TPageEvent::DialogClose:
          answer = mrCancel;
          break;
        case TPageEvent::KeyPress:
          if (event.Id == 0) {
            const TDialogAction action = events.KeyPressed(KeyPressOf(event), event.FocusedButton);
            if (action.What == TDialogAction::Answer) answer = static_cast<TModalResult>(action.Value);
            else if (action.What == TDialogAction::Focus) JsDialogFocus(action.Value);
          }
          break;
        case TPageEvent::Paint:  // the windows behind stay painted
        case TPageEvent::Focus:  // and drawn as where the focus is
          DispatchPageEvent(event);
          break;
        default:
          break;  // nothing behind the dialog takes input
      }
    }
    JsCloseDialog();
    return answer;
  }

 private:
  bool quit_ = false;
};

}  // namespace

// As a window system does, the windows are painted only once no report waits, so that what the
// queued reports change is painted once, after them: the first activation hides six of the seven
// pictures, which are then never decoded nor scaled for the screen.
TPageEvent NextPageEvent() {
  TPageEvent event;
  if (!JsTakeEvent(&event)) {
    PaintPending();
    JsNextEvent(&event);
  }
  return event;
}

TBackend& Backend() {
  static WebBackend backend;
  return backend;
}
