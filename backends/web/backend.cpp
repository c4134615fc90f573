// The web back end: the message loop over the page's queue of reports (the page goes on running
// while the loop waits: the module is built with Asyncify), which hands each report to its
// element and has the elements painted; the screen as the page sees it, the window font's
// measures, and the modal dialog as a <dialog> element with a loop of its own.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/codepage.h"
#include "backends/web/library.h"
#include "backends/web/web_backend.h"

namespace {

std::map<int, WebElement*>& Elements() {
  static std::map<int, WebElement*> elements;
  return elements;
}

// The elements to paint before the loop waits for the page again.
std::set<WebElement*>& Pending() {
  static std::set<WebElement*> pending;
  return pending;
}

void PaintPending() {
  while (!Pending().empty()) {
    WebElement* element = *Pending().begin();
    Pending().erase(Pending().begin());
    element->Paint();
  }
}

// The page's next report: one queued already, or else, once what is pending is painted, the one
// it waits for (the page running on meanwhile). As a window system does, the windows are painted
// only once no report waits, so that what the queued reports change is painted once, after them:
// the first activation hides six of the seven pictures, which are then never decoded nor scaled
// for the screen.
TPageEvent NextPageEvent() {
  TPageEvent event;
  if (!JsTakeEvent(&event)) {
    PaintPending();
    JsNextEvent(&event);
  }
  return event;
}

// Hands `event` to the element it concerns; reports for elements that are gone are dropped.
void DispatchPageEvent(const TPageEvent& event) {
  if (WebElement* element = WebElement::Find(event.Id)) element->Handle(event);
}

// Texts in UTF-8, with the pointers to them that the page takes.
class Utf8Texts {
 public:
  explicit Utf8Texts(std::vector<std::string> texts) : texts_(std::move(texts)) {
    for (const std::string& text : texts_) pointers_.push_back(text.c_str());
  }
  Utf8Texts(const Utf8Texts&) = delete;  // the pointers are into texts_
  Utf8Texts& operator=(const Utf8Texts&) = delete;
  const char* const* Data() const { return pointers_.data(); }
  int Count() const { return static_cast<int>(pointers_.size()); }

 private:
  std::vector<std::string> texts_;
  std::vector<const char*> pointers_;
};

Utf8Texts Utf8Lines(const std::vector<String>& lines) {
  std::vector<std::string> texts;
  for (const String& line : lines) texts.push_back(Cp1251ToUtf8(line));
  return Utf8Texts(std::move(texts));
}

class WebBackend : public TBackend {
 public:
  void Initialize() override {
    // The page cancels these keys' browser actions at once, before the program reads them.
    std::vector<int> keys;
#define ZV_KEY(name, value, ...) \
  if (FormRulesMayTake(TKey::name)) keys.push_back(value);
#include "backends/web/page_codes.def"
    JsSetFormKeys(keys.data(), static_cast<int>(keys.size()));
  }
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
  TSize ScreenSize() const override {
    int size[2] = {0, 0};
    JsScreenSize(size);
    return {size[0], size[1]};
  }
  int LineHeight(const TFont& font) const override {
    return JsLineHeight(Cp1251ToUtf8(font.Name()).c_str(), font.Height(), PageFontStyle(font.Style()));
  }
  TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth) const override {
    const Utf8Texts texts = Utf8Lines(lines);
    int size[2] = {0, 0};
    JsMessageTextSize(texts.Data(), texts.Count(), wrapWidth, size);
    return {size[0], size[1]};
  }
  bool PictureArrived(std::span<const unsigned char> jpeg) const override {
    return JsPictureArrived(jpeg.data(), static_cast<int>(jpeg.size())) != 0;
  }
  // The page's decoding (page/pictures.js), handed over in the canvas' byte order.
  bool DecodePicture(std::span<const unsigned char> jpeg, TRgbImage& image, std::string& error) const override {
    int size[2] = {0, 0};
    JsPictureSize(jpeg.data(), static_cast<int>(jpeg.size()), size);
    image = TRgbImage{};
    if (size[0] <= 0 || size[1] <= 0) {
      error = "neither the browser nor the page could decode it";
      return false;
    }
    const std::size_t pixels = static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]);
    image.Width = size[0], image.Height = size[1], image.Layout = TPixelLayout::Xrgb32;
    image.Pixels.resize(pixels * 4);
    JsTakePicture(jpeg.data(), static_cast<int>(jpeg.size()), image.Pixels.data());
    ToCanvasBytes(image.Pixels.data(), pixels);
    return true;
  }
  TSize MessageButtonSize(const TCaption& caption) const override {
    int size[2] = {0, 0};
    JsMessageButtonSize(Cp1251ToUtf8(caption.Text).c_str(), size);
    return {size[0], size[1]};
  }

  std::unique_ptr<TFormPeer> CreateForm(TFormEvents& form) override { return CreateWebForm(form); }
  std::unique_ptr<TButtonPeer> CreateButton(TButtonEvents& button) override { return CreateWebButton(button); }
  std::unique_ptr<TToolBarPeer> CreateToolBar(TPaintEvents& toolBar) override { return CreateWebStrip(toolBar); }
  std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItemEvents& item) override { return CreateWebMenuItem(item); }
  std::unique_ptr<TMenuBarPeer> CreateMenuBar() override { return CreateWebMenuBar(); }

  // A <dialog> shown modally: the page makes everything behind it inert, so the owner takes no
  // input. Its own loop reads the page's reports until an answer comes.
  TModalResult ShowMessageDialog(const TDialogLayout& layout, const TDialogEvents& events, TFormPeer* owner) override {
    const TRect& t = layout.TextBounds;
    const int textBox[4] = {t.Left, t.Top, t.Width(), t.Height()};
    std::vector<std::string> captions;
    std::vector<int> buttonBoxes;
    for (const TDialogLayout::Button& b : layout.Buttons) {
      captions.push_back(Cp1251ToUtf8(b.Caption.Text));
      // The access key's place is the same in the page's string: each byte of code page 1251 is one
      // UTF-16 code unit.
      buttonBoxes.insert(buttonBoxes.end(),
                         {b.Bounds.Left, b.Bounds.Top, b.Bounds.Width(), b.Bounds.Height(), b.Caption.AccessKey});
    }
    const Utf8Texts lines = Utf8Lines(layout.Lines), buttons(std::move(captions));
    // The page makes what lies behind the dialog inert: the owner is no longer the active window.
    if (owner) ReportActivation(*owner, false);
    JsOpenDialog(Cp1251ToUtf8(layout.Title).c_str(), layout.Language.c_str(), lines.Data(), lines.Count(),
                 layout.WrapWidth, textBox, layout.Client.Width, layout.Client.Height, buttons.Data(),
                 buttonBoxes.data(), buttons.Count());
    const int first = layout.Buttons.empty() ? -1 : 0;
    JsDialogFocus(first, events.DefaultButton(first));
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
            else if (action.What == TDialogAction::Focus) JsDialogFocus(action.Value, events.DefaultButton(action.Value));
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
    if (owner) ReportActivation(*owner, true);
    return answer;
  }

 private:
  bool quit_ = false;
};

}  // namespace

WebElement::WebElement(int id) : id_(id) { Elements()[id] = this; }

WebElement::~WebElement() {
  Elements().erase(id_);
  Pending().erase(this);
  JsDestroy(id_);
}

WebElement* WebElement::Find(int id) {
  const auto found = Elements().find(id);
  return found == Elements().end() ? nullptr : found->second;
}

void WebElement::PaintSoon() { Pending().insert(this); }

TBackend& Backend() {
  static WebBackend backend;
  return backend;
}
