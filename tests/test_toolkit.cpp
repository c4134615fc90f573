// The toolkit's own logic on a headless back end: ownership, tab order and the keyboard rules,
// activation, fitting the layout, the frame's position, painting order and the dialog's keys.
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <streambuf>

#include "cases.h"
#include "backends/headless/headless_backend.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/forms.h"
#include "toolkit/menus.h"

namespace {
// A form with `n` buttons at 10 px steps, and a tool bar strip aligned to the top.
struct Board {
  explicit Board(int n = 4) : form(nullptr) {
    form.SetClientSize(100, 80);
    form.Show();
    strip = new TToolBar(&form);
    strip->SetParent(&form);
    strip->SetBounds(0, 0, 100, 25);
    strip->SetAlign(alTop);
    for (int i = 0; i < n; ++i) {
      auto* button = new TButton(&form);
      button->SetName("B" + std::to_string(i + 1));
      button->SetParent(&form);
      button->SetBounds(10 * i, 24, 21, 21);
      button->SetTabOrder(i + 1);
      buttons.push_back(button);
    }
  }
  TDrawnForm* peer() const { return DrawnOf(form.Peer()); }
  HeadlessSurface* surface() const { return SurfaceOf(form.Peer()); }
  // What the form's window reports.
  TFormEvents& window() const { return peer()->events; }
  QString focused() const {
    const TWinControl* active = form.ActiveControl();
    return active ? QString::fromStdString(active == strip ? "strip" : active->Name()) : QStringLiteral("form");
  }
  TForm form;
  TToolBar* strip;
  std::vector<TButton*> buttons;
};

using cases::Key;

// Records what is painted, in order.
struct RecordingCanvas : TCanvas {
  QStringList log;
  void FillRect(const TRect& r, TColor c) override { log << QStringLiteral("fill %1,%2,%3,%4 %5").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom).arg(static_cast<quint32>(c), 0, 16); }
  void DrawLine(int x1, int y1, int x2, int y2, TColor c) override { log << QStringLiteral("line %1,%2-%3,%4 %5").arg(x1).arg(y1).arg(x2).arg(y2).arg(static_cast<quint32>(c), 0, 16); }
  void DrawBitmap(int x, int y, const TRgbImage& b) override { log << QStringLiteral("bitmap %1,%2 %3x%4").arg(x).arg(y).arg(b.Width).arg(b.Height); }
  void SetClipRect(const TRect& r) override { log << QStringLiteral("clip %1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom); }
  void ResetClip() override { log << QStringLiteral("unclip"); }
};
struct RecordingDrawnCanvas : TDrawnCanvas {
  QStringList log;
  void FillRect(const TRect&, TColor) override { log << QStringLiteral("fill"); }
  void DrawLine(int, int, int, int, TColor) override { log << QStringLiteral("line"); }
  void DrawBitmap(int, int, const TRgbImage&) override { log << QStringLiteral("bitmap"); }
  void SetClipRect(const TRect&) override { log << QStringLiteral("clip"); }
  void ResetClip() override { log << QStringLiteral("unclip"); }
  void DrawText(int, int, const String&, const TFont&, TColor) override { log << QStringLiteral("text"); }
};

// The drawn controls on a surface of the headless back end: a form coloured red so that its face
// differs from a button's, with the menu "&Game" (&New, E&xit) and "&Help" (&About).
struct Drawn {
  Drawn() : form(nullptr) {
    form.SetClientSize(200, 120);
    form.SetColor(0x000000FF);
    menu = new TMainMenu(&form);
    const auto entry = [this](TMenuItem* parent, const char* caption) {
      auto* item = new TMenuItem(&form);
      item->SetCaption(caption);
      item->OnClick = [this, caption](TObject*) { chosen << QString::fromLatin1(caption); };
      parent->Add(item);
      return item;
    };
    TMenuItem* game = entry(menu->Items(), "&Game");
    entry(game, "&New");
    entry(game, "E&xit");
    entry(entry(menu->Items(), "&Help"), "&About");
    form.SetMenu(menu);
    for (int i = 0; i < 2; ++i) {
      auto* button = new TButton(&form);
      button->SetName("B" + std::to_string(i + 1));
      button->SetParent(&form);
      button->SetBounds(10 + 80 * i, 10, 60, 21);
      button->SetCaption(i ? "No" : "&Yes");
      button->OnClick = [this, i](TObject*) { chosen << QStringLiteral("B%1").arg(i + 1); };
      buttons.push_back(button);
    }
    form.Show();
    DeliverPending();
  }
  TDrawnForm* peer() const { return DrawnOf(form.Peer()); }
  HeadlessSurface* surface() const { return SurfaceOf(form.Peer()); }
  TSurfaceEvents& events() const { return peer()->SurfaceEvents(); }
  // The surface's pixel (x, y) of the client area as 0xRRGGBB, once what waits is painted.
  std::uint32_t at(int x, int y) const {
    DeliverPending();
    const TRgbImage& p = surface()->picture;
    std::uint32_t word;
    std::memcpy(&word, &p.Pixels[(static_cast<std::size_t>(y + peer()->ClientTop()) * static_cast<std::size_t>(p.Width) + static_cast<std::size_t>(x)) * 4], 4);
    return word & 0xFFFFFF;
  }
  void click(int x, int y) const {
    events().Mouse(x, y + peer()->ClientTop(), true);
    events().Mouse(x, y + peer()->ClientTop(), false);
  }
  QString menuState() const {
    switch (peer()->menuMode) {
      case TDrawnForm::MenuMode::None: return QStringLiteral("none");
      case TDrawnForm::MenuMode::Bar: return QStringLiteral("bar %1").arg(peer()->menuIndex);
      default: return QStringLiteral("open %1 %2").arg(peer()->menuIndex).arg(peer()->menuEntry);
    }
  }
  TForm form;
  TMainMenu* menu;
  std::vector<TButton*> buttons;
  QStringList chosen;
};
constexpr std::uint32_t kRed = 0xFF0000, kFace = 0xF0F0F0, kWhite = 0xFFFFFF, kGrey = 0xA0A0A0, kBlack = 0;

// Keys as a test writes them: "F10", "Alt" (pressed and let go alone), "alt+G", "Down", "X".
TKeyPress KeyNamed(const QString& name) {
  static const std::pair<const char*, TKey> named[] = {
      {"F10", TKey::F10},   {"Alt", TKey::MenuKey}, {"Left", TKey::Left},     {"Right", TKey::Right},
      {"Up", TKey::Up},     {"Down", TKey::Down},   {"Escape", TKey::Escape}, {"Return", TKey::Return},
      {"Tab", TKey::Tab},   {"Space", TKey::Space}};
  TKeyPress key;
  QString rest = name;
  if (rest.startsWith(QStringLiteral("alt+"))) key.Alt = true, rest = rest.mid(4);
  for (const auto& [text, k] : named)
    if (rest == QLatin1String(text)) key.Key = k;
  if (rest.size() == 1) key.Key = TKey::Letter, key.Letter = static_cast<char>(rest[0].toLatin1());
  return key;
}

// A stream of commands for the dialog's loop that calls `look` before each line is read, when the
// dialog has been painted.
struct LookingCommands : std::streambuf {
  LookingCommands(QStringList lines, std::function<void()> look) : lines_(std::move(lines)), look_(std::move(look)) {}
  int_type underflow() override {
    if (lines_.isEmpty()) return traits_type::eof();
    look_();
    line_ = lines_.takeFirst().toStdString() + "\n";
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }
  QStringList lines_;
  std::function<void()> look_;
  std::string line_;
};
}  // namespace
Q_DECLARE_METATYPE(TKeyPress)

class TestToolkit : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    Headless() = HeadlessScreen{};
    LastDialog() = {};
    Screen->SetPixelsPerInchForTesting(0);
  }

  // A size in points becomes a height (rounded to the nearest) at the density of the screen the
  // control's font was made for, and copying a font keeps that.
  void fontSize() {
    TFont font;
    font.SetSize(25);
    QCOMPARE(font.Height(), -33);
    Headless().pixelsPerInch = 120;
    TButton button(nullptr);
    button.Font().SetSize(25);
    QCOMPARE(button.Font().Height(), -42);
    button.Font().Assign(font);
    button.Font().SetSize(8);
    QCOMPARE(button.Font().Height(), -13);
  }

  // An owner destroys what it owns (after its own destructor), newest first; a component deleted
  // early leaves its owner.
  void ownership() {
    static QStringList gone;
    gone.clear();
    struct Noted : TComponent {
      Noted(TComponent* owner, const char* name) : TComponent(owner) { SetName(name); }
      ~Noted() override { gone << QString::fromStdString(Name()); }
    };
    {
      Noted owner(nullptr, "owner");
      new Noted(&owner, "first");
      auto* second = new Noted(&owner, "second");
      new Noted(second, "inner");
      auto* third = new Noted(&owner, "third");
      delete third;
    }
    QCOMPARE(gone.join(' '), QStringLiteral("third owner second inner first"));
  }

  // Tab goes round the visible tab stops; the arrows also stop on the strip; Alt+Tab is not ours.
  void tabOrder() {
    Board board;
    board.buttons[2]->Hide();
    board.form.SelectNext(nullptr, true, true);
    QCOMPARE(board.focused(), QStringLiteral("B1"));
    QStringList seen;
    for (TKeyPress key : {Key(TKey::Tab), Key(TKey::Tab), Key(TKey::Tab), Key(TKey::Tab, true), Key(TKey::Tab, true),
                          Key(TKey::Tab, true), Key(TKey::Right), Key(TKey::Down), Key(TKey::Left), Key(TKey::Up)}) {
      QVERIFY(board.window().KeyPressed(key));
      seen << board.focused();
    }
    QCOMPARE(seen.join(' '), QStringLiteral("B2 B4 B1 B4 B2 B1 B2 B4 B2 B1"));
    QVERIFY(board.window().KeyPressed(Key(TKey::Up)));
    QCOMPARE(board.focused(), QStringLiteral("strip"));
    QVERIFY(board.window().KeyPressed(Key(TKey::Tab)));
    QCOMPARE(board.focused(), QStringLiteral("B1"));
    QVERIFY(!board.window().KeyPressed(Key(TKey::Tab, false, true)));
    QVERIFY(!board.window().KeyPressed(Key(TKey::Escape)));
    QCOMPARE(board.focused(), QStringLiteral("B1"));
  }

  // FormRulesMayTake names exactly the keys the rules take, with any Shift and without Alt or
  // Control: a back end that decides from it before the rules run (the page) agrees with them.
  void formKeysAreDeclared() {
    for (int k = static_cast<int>(TKey::Other); k <= static_cast<int>(TKey::Letter); ++k) {
      const TKey key = static_cast<TKey>(k);
      bool taken = false;
      for (int held = 0; held < 8; ++held) {
        Board board;
        board.form.SelectNext(nullptr, true, true);
        TKeyPress press{key, key == TKey::Letter ? 'Y' : '\0', (held & 1) != 0, (held & 2) != 0, (held & 4) != 0};
        const bool took = board.window().KeyPressed(press);
        QVERIFY2(!took || (FormRulesMayTake(key) && !press.Alt && !press.Control),
                 qPrintable(QStringLiteral("key %1 with modifiers %2 taken but not declared").arg(k).arg(held)));
        taken |= took;
      }
      QVERIFY2(taken == FormRulesMayTake(key), qPrintable(QStringLiteral("key %1 declared %2, taken %3")
                                                              .arg(k).arg(FormRulesMayTake(key)).arg(taken)));
    }
  }

  // The focused button, and only it, is drawn as the default: wherever the focus goes (Tab, the
  // arrows onto the strip, a hidden button handing it to the form), and however it got there.
  void defaultFollowsTheFocus() {
    Board board;
    const auto defaults = [&board] {
      QStringList names;
      for (TButton* button : board.buttons)
        if (static_cast<TDrawnButton*>(DrawnOf(button->Peer()))->isDefault) names << QString::fromStdString(button->Name());
      return names.join(' ');
    };
    QCOMPARE(defaults(), QString());
    board.form.SelectNext(nullptr, true, true);
    QCOMPARE(defaults(), QStringLiteral("B1"));
    board.window().KeyPressed(Key(TKey::Tab));
    QCOMPARE(defaults(), QStringLiteral("B2"));
    board.window().KeyPressed(Key(TKey::Up));
    board.window().KeyPressed(Key(TKey::Up));
    QCOMPARE(board.focused(), QStringLiteral("strip"));
    QCOMPARE(defaults(), QString());
    board.buttons[3]->Peer()->SetFocus(TFocusReason::Other);  // as a click gives it
    QCOMPARE(defaults(), QStringLiteral("B4"));
    board.buttons[3]->Hide();
    QCOMPARE(board.focused(), QStringLiteral("form"));
    QCOMPARE(defaults(), QString());
  }

  // A form's caption is its title and a button's its face; the strip's stays the toolkit's own.
  void captions() {
    Board board;
    board.form.SetCaption("Zorvanka.");
    board.buttons[0]->SetCaption("15");
    board.strip->SetCaption("ToolBar1");
    QCOMPARE(board.surface()->title, String("Zorvanka."));
    QCOMPARE(static_cast<TDrawnButton*>(DrawnOf(board.buttons[0]->Peer()))->caption.Text, String("15"));
    QCOMPARE(board.strip->Caption(), String("ToolBar1"));
    QVERIFY(dynamic_cast<TDrawnStrip*>(DrawnOf(board.strip->Peer())));  // a window with no text of its own
  }

  // A window control put on a form without a tab order of its own comes after the window controls
  // already there (numbered as it arrives), between those whose place the design gave beforehand.
  void tabOrderNumberedOnArrival() {
    TForm form(nullptr);
    form.Show();
    std::vector<TButton*> buttons;
    for (int i = 0; i < 4; ++i) {
      auto* button = new TButton(&form);
      button->SetName("B" + std::to_string(i + 1));
      if (i % 2 == 0) button->SetTabOrder(i);  // B1 and B3
      button->SetParent(&form);
      buttons.push_back(button);
    }
    QCOMPARE(buttons[1]->TabOrder(), 1);
    QCOMPARE(buttons[3]->TabOrder(), 3);
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
      form.SelectNext(form.ActiveControl(), true, true);
      seen << QString::fromStdString(form.ActiveControl() ? form.ActiveControl()->Name() : "form");
    }
    QCOMPARE(seen.join(' '), QStringLiteral("B1 B2 B3 B4"));
  }

  // A focused control that is hidden hands the focus to the form, not to the next control; Tab
  // from there goes to the first visible tab stop.
  void hiddenFocusGoesToTheForm() {
    Board board;
    board.form.SelectNext(nullptr, true, true);
    board.buttons[0]->Hide();
    QCOMPARE(board.focused(), QStringLiteral("form"));
    board.window().KeyPressed(Key(TKey::Tab));
    QCOMPARE(board.focused(), QStringLiteral("B2"));
  }

  // Enter and Space press the focused button, as a click does, and only a button: on the strip or
  // the form itself, and with Alt or Ctrl, they are not the form's.
  void keyPressesTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(TKey::Return);
    QTest::newRow("Space") << int(TKey::Space);
  }
  void keyPressesTheFocusedButton() {
    QFETCH(int, key);
    const TKey pressing = static_cast<TKey>(key);
    Board board;
    QStringList pressed;
    for (TButton* button : board.buttons)
      button->OnClick = [&pressed](TObject* sender) { pressed << QString::fromStdString(static_cast<TButton*>(sender)->Name()); };
    board.form.SelectNext(board.buttons[1], true, true);
    QVERIFY(board.window().KeyPressed(Key(pressing)));
    QVERIFY(!board.window().KeyPressed(Key(pressing, false, true)));
    static_cast<TDrawnButton*>(DrawnOf(board.buttons[0]->Peer()))->events.Clicked();
    board.form.SelectNext(board.buttons[0], false, false);  // onto the strip
    QCOMPARE(board.focused(), QStringLiteral("strip"));
    QVERIFY(!board.window().KeyPressed(Key(pressing)));
    board.buttons[0]->Show();
    QCOMPARE(pressed.join(' '), QStringLiteral("B3 B1"));
  }

  // Rectangles as a back end adds up what it is asked to paint and clips it: the union of two (an
  // empty one adds nothing), the part they share (empty where they do not meet), moved.
  void rectangles() {
    const TRect a{0, 0, 10, 10}, b{5, 20, 15, 30}, none{3, 3, 3, 9};
    QVERIFY(none.Empty() && !a.Empty() && TRect({4, 4, 2, 8}).Empty());
    QCOMPARE(a.United(b), (TRect{0, 0, 15, 30}));
    QCOMPARE(a.United(none), a);
    QCOMPARE(none.United(b), b);
    QCOMPARE(a.Intersected(TRect{5, 5, 20, 20}), (TRect{5, 5, 10, 10}));
    QVERIFY(a.Intersected(b).Empty());
    QCOMPARE(b.Moved(-5, 2), (TRect{0, 22, 10, 32}));
  }

  // The focus kept at deactivation comes back at the next activation; not where the window system
  // kept it on a control, nor onto a control that was hidden meanwhile, nor before the first
  // activation.
  void focusComesBackAtActivation() {
    Board board;
    board.window().Activated(false);
    board.window().Activated(true);
    QCOMPARE(board.focused(), QStringLiteral("form"));  // not yet shown: nothing kept
    board.window().Shown(false);
    board.form.SelectNext(board.buttons[0], true, true);  // B2
    board.window().Activated(false);
    board.peer()->MoveFocus(nullptr);  // the window system left the focus on the window
    board.window().Activated(true);
    QCOMPARE(board.focused(), QStringLiteral("B2"));
    board.window().Activated(false);
    board.form.SelectNext(board.buttons[1], true, true);  // the program moved it meanwhile: B3
    board.window().Activated(true);
    QCOMPARE(board.focused(), QStringLiteral("B3"));
    board.window().Activated(false);
    board.peer()->MoveFocus(nullptr);
    board.buttons[2]->Hide();
    board.window().Activated(true);
    QCOMPARE(board.focused(), QStringLiteral("form"));
  }

  // The dialog draws its focused button as the default, or the first while none has the focus.
  void dialogDefaultFollowsTheFocus() {
    const TMessageDialog dialog("Zorvanka", "a", {mbYes, mbNo});
    QCOMPARE(dialog.DefaultButton(0), 0);
    QCOMPARE(dialog.DefaultButton(1), 1);
    QCOMPARE(dialog.DefaultButton(-1), 0);
    QCOMPARE(TMessageDialog("", "", {}).DefaultButton(-1), -1);
  }

  // A caption's "&" marks, parsed once for every back end: the access key's letter and the text
  // shown, "&&" as one "&"; and back again as the marks Windows and Qt take.
  void captionMarks_data() {
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("accessKey");
    QTest::addColumn<QByteArray>("marked");
    QTest::newRow("plain") << QByteArray("15") << QByteArray("15") << -1 << QByteArray("15");
    QTest::newRow("first letter") << QByteArray("&Yes") << QByteArray("Yes") << 0 << QByteArray("&Yes");
    QTest::newRow("inside") << QByteArray("E&xit") << QByteArray("Exit") << 1 << QByteArray("E&xit");
    QTest::newRow("doubled") << QByteArray("R&&D") << QByteArray("R&D") << -1 << QByteArray("R&&D");
    QTest::newRow("doubled, then a key") << QByteArray("&&&Go") << QByteArray("&Go") << 1 << QByteArray("&&&Go");
    QTest::newRow("the first key counts") << QByteArray("&a&b") << QByteArray("ab") << 0 << QByteArray("&ab");
    QTest::newRow("a lone one at the end") << QByteArray("Go&") << QByteArray("Go&") << -1 << QByteArray("Go&&");
    QTest::newRow("empty") << QByteArray("") << QByteArray("") << -1 << QByteArray("");
  }
  void captionMarks() {
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, text);
    QFETCH(int, accessKey);
    QFETCH(QByteArray, marked);
    const TCaption caption = TCaption::Parse(written.toStdString());
    QCOMPARE(caption, (TCaption{text.toStdString(), accessKey}));
    QCOMPARE(caption.Marked(), marked.toStdString());
    QCOMPARE(caption.Key(), accessKey < 0 ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[accessKey]))));
    // A button and a menu entry hand their window the caption parsed.
    TButton button(nullptr);
    button.SetCaption(written.toStdString());
    QCOMPARE(static_cast<TDrawnButton*>(DrawnOf(button.Peer()))->caption.Text, text.toStdString());
    QCOMPARE(static_cast<TDrawnButton*>(DrawnOf(button.Peer()))->caption.AccessKey, accessKey);
    TMenuItem item(nullptr);
    item.SetCaption(written.toStdString());
    QCOMPARE(static_cast<TDrawnMenuItem*>(item.Peer())->caption, caption);
  }

  // Closing the main form ends the message loop; closing another form does not.
  void closingTheMainFormEndsTheLoop() {
    TForm* other = nullptr;
    Application->CreateForm(other);  // the first form: the main one
    TForm* second = nullptr;
    Application->CreateForm(second);
    second->Close();
    QVERIFY(!HeadlessBackend().Quitting());
    other->Close();
    QVERIFY(HeadlessBackend().Quitting());
    Application->Finalize();
  }

  // The first showing that is not minimised activates the form once: focus on the first tab stop, then OnActivate.
  void activationOnce() {
    Board board;
    int activations = 0;
    QString focusAtActivation;
    board.form.OnActivate = [&](TObject* sender) {
      QCOMPARE(sender, static_cast<TObject*>(&board.form));
      ++activations;
      focusAtActivation = board.focused();
    };
    board.window().Shown(true);
    QCOMPARE(activations, 0);
    board.window().Shown(false);
    board.window().Shown(false);
    QCOMPARE(activations, 1);
    QCOMPARE(focusAtActivation, QStringLiteral("B1"));
  }

  // Fitting to 120 ppi: the font scales by 120/96, then every edge by measured/13; the strip keeps
  // its height and takes the new client width; the frame's position does not move.
  void fittingTheLayout() {
    Headless().pixelsPerInch = 120;
    Board board;
    board.form.SetBounds(211, 348, 0, 0);
    board.form.ScaleToScreen(120);
    QCOMPARE(board.form.Font().Height(), -14);  // "0" measures 16: the layout scales by 16/13
    QCOMPARE(board.form.ClientWidth(), 123);
    QCOMPARE(board.form.ClientHeight(), 98);
    QCOMPARE(board.peer()->bounds.Width(), 123);
    QCOMPARE(board.buttons[3]->BoundsRect(), (TRect{37, 30, 63, 55}));
    QCOMPARE(DrawnOf(board.buttons[3]->Peer())->bounds, (TRect{37, 30, 63, 55}));
    QCOMPARE(board.strip->BoundsRect(), (TRect{0, 0, 123, 25}));
    QCOMPARE(board.surface()->frameLeft, 211);
    QCOMPARE(board.surface()->frameTop, 348);
    QCOMPARE(DrawnOf(board.buttons[0]->Peer())->font.Height(), -14);  // the children take the form's font
  }

  // A negative designed position is raised to 0; the frame follows the border settings.
  void frame() {
    Board board;
    board.form.SetBounds(-40, -7, 0, 0);
    QCOMPARE(board.surface()->frameLeft, 0);
    QCOMPARE(board.surface()->frameTop, 0);
    board.form.SetBounds(-1, 348, 0, 0);
    QCOMPARE(board.surface()->frameLeft, 0);
    QCOMPARE(board.surface()->frameTop, 348);
    board.form.SetBorderStyle(bsSingle);
    board.form.SetBorderIcons({biSystemMenu, biMinimize, biMaximize});
    QVERIFY(!board.surface()->frame.Sizeable);
    QVERIFY(!board.surface()->frame.Maximize);  // a single frame has no maximise box
    QVERIFY(board.surface()->frame.SystemMenu && board.surface()->frame.Minimize);
  }

  // The client area: the form's colour, then each visible picture clipped to its view, oldest
  // first; the strip: button face with the etched line.
  void painting() {
    Board board(0);
    auto* image = new TImage(&board.form);
    image->SetParent(&board.form);
    image->SetBounds(0, 24, 10, 10);
    image->SetPicture({});  // damaged data: nothing is drawn for it (and stderr says so)
    RecordingCanvas canvas;
    board.window().Paint(canvas);
    QCOMPARE(canvas.log.join(" | "), QStringLiteral("fill 0,0,100,80 8000000f | clip 0,24,10,34 | unclip"));
    RecordingCanvas strip;
    static_cast<TDrawnStrip*>(DrawnOf(board.strip->Peer()))->events.Paint(strip);
    QCOMPARE(strip.log.join(" | "),
             QStringLiteral("fill 0,0,100,25 8000000f | line 0,0-99,0 80000010 | line 0,1-99,1 80000014"));
    // A picture moved is painted again where it was and where it is.
    auto* peer = board.peer();
    peer->invalidated.clear();
    image->SetBounds(5, 24, 10, 10);
    QCOMPARE(peer->invalidated.size(), qsizetype{2});
    QCOMPARE(peer->invalidated[0], (TRect{0, 24, 10, 34}));
    QCOMPARE(peer->invalidated[1], (TRect{5, 24, 15, 34}));
  }

  // Resampling is smooth and keeps what it should: the same size copies, a flat colour stays
  // flat, enlarging blends between neighbours (no blocks), reducing averages.
  void resampling() {
    auto image = [](int w, int h, std::initializer_list<int> greys) {
      TRgbImage out;
      out.Width = w, out.Height = h, out.Layout = TPixelLayout::Rgb24;
      for (int g : greys) out.Pixels.append(3, static_cast<unsigned char>(g));
      return out;
    };
    const TRgbImage pair = image(2, 1, {0, 255});
    QCOMPARE(ResampleBitmap(pair, 2, 1).Pixels, pair.Pixels);
    const TRgbImage flat = ResampleBitmap(image(3, 2, {77, 77, 77, 77, 77, 77}), 7, 5);
    QCOMPARE(flat.Width, 7);
    QCOMPARE(flat.Height, 5);
    QVERIFY(std::all_of(flat.Pixels.begin(), flat.Pixels.end(), [](unsigned char v) { return v == 77; }));
    const TRgbImage wide = ResampleBitmap(pair, 8, 1);
    QList<int> row;
    for (int x = 0; x < 8; ++x) row << wide.Pixels[static_cast<std::size_t>(3 * x)];
    QVERIFY2(std::is_sorted(row.begin(), row.end()), qPrintable(QDebug::toString(row)));
    QCOMPARE(row.first(), 0);
    QCOMPARE(row.last(), 255);
    QVERIFY2(QSet<int>(row.begin(), row.end()).size() >= 6, qPrintable(QDebug::toString(row)));  // not 0 0 0 0 255 ...
    const TRgbImage narrow = ResampleBitmap(image(4, 1, {0, 0, 255, 255}), 2, 1);
    QVERIFY(narrow.Pixels[0] > 0 && narrow.Pixels[0] < 64);
    QCOMPARE(narrow.Pixels[0] + narrow.Pixels[3], 255);
    // The picture's side to the sizes the screens fit it to (125 %, 150 %, a browser at 1.5
    // device pixels a CSS pixel) and smaller: flat stays flat, a step stays a monotonic ramp.
    for (const int side : {513, 609, 610, 626, 300}) {
      TRgbImage grey, step;
      grey.Width = step.Width = 417, grey.Height = step.Height = 1;
      grey.Pixels.assign(417 * 3, 200);
      for (int x = 0; x < 417; ++x) step.Pixels.append(3, static_cast<unsigned char>(x < 208 ? 0 : 255));
      const TRgbImage flatRow = ResampleBitmap(grey, side, 1), ramp = ResampleBitmap(step, side, 1);
      QVERIFY2(std::all_of(flatRow.Pixels.begin(), flatRow.Pixels.end(), [](unsigned char v) { return v == 200; }),
               qPrintable(QStringLiteral("a flat row resampled to %1 is no longer flat").arg(side)));
      QList<int> values;
      for (int x = 0; x < side; ++x) values << ramp.Pixels[static_cast<std::size_t>(3 * x)];
      QVERIFY2(std::is_sorted(values.begin(), values.end()) && values.first() == 0 && values.last() == 255,
               qPrintable(QStringLiteral("a step resampled to %1: %2").arg(side).arg(QDebug::toString(values.mid(side / 2 - 4, 8)))));
    }
    TRgbImage screen = image(1, 1, {});
    screen.Layout = TPixelLayout::Xrgb32;
    screen.Pixels = {10, 20, 30, 0xFF};
    QCOMPARE(ResampleBitmap(screen, 2, 2).Pixels, (TPixelBytes{10, 20, 30, 0xFF, 10, 20, 30, 0xFF,
                                                                              10, 20, 30, 0xFF, 10, 20, 30, 0xFF}));
    // A part at a time gives the whole's bytes, in both layouts, enlarged and reduced: a canvas
    // that resamples only what shows draws what the whole would have there.
    for (const TPixelLayout layout : {TPixelLayout::Rgb24, TPixelLayout::Xrgb32}) {
      TRgbImage noise;
      noise.Width = 37, noise.Height = 29, noise.Layout = layout;
      std::uint32_t seed = 12345;
      for (int i = 0; i < 37 * 29 * noise.BytesPerPixel(); ++i)
        noise.Pixels.push_back(static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 24));
      for (const auto& [w, h] : {std::pair{111, 87}, std::pair{55, 44}, std::pair{20, 15}}) {
        const TRgbImage whole = ResampleBitmap(noise, w, h);
        TRgbImage parts = whole;
        std::fill(parts.Pixels.begin(), parts.Pixels.end(), static_cast<unsigned char>(7));
        const TResampler resampler(noise, w, h);
        for (int y = 0; y < h; y += 16)
          for (int x = 0; x < w; x += 13) resampler.Area(parts, {x, y, x + 13, y + 16});
        QVERIFY2(parts.Pixels == whole.Pixels, qPrintable(QStringLiteral("%1 x %2 by parts").arg(w).arg(h)));
        std::fill(parts.Pixels.begin(), parts.Pixels.end(), static_cast<unsigned char>(7));
        resampler.Area(parts, {3, 5, 9, 6});  // one short row: only it is written
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            for (int c = 0; c < noise.BytesPerPixel(); ++c) {
              const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                                         static_cast<std::size_t>(noise.BytesPerPixel()) + static_cast<std::size_t>(c);
              const bool inside = x >= 3 && x < 9 && y == 5;
              if (parts.Pixels[at] != (inside ? whole.Pixels[at] : 7)) QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
      }
    }
  }

  // The dialog's text keeps its leading spaces and breaks at a lone CR or at CR LF; its buttons
  // stand Yes before No, whatever order they are asked in.
  void dialogContent() {
    const TMessageDialog dialog("Zorvanka", "  one\rtwo\r\nthree", {mbNo, mbYes});
    QCOMPARE(dialog.Lines(), (std::vector<String>{"  one", "two", "three"}));
    QStringList captions;
    for (const TMessageDialog::Button& button : dialog.Buttons()) captions << QString::fromStdString(button.Caption);
    QCOMPARE(captions, (QStringList{"&Yes", "&No"}));
  }

  // What each key does in the dialog, with either button focused.
  void dialogKeys_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < std::size(cases::kDialogKeys); ++i)
      QTest::newRow(cases::kDialogKeys[i].name) << static_cast<int>(i);
  }
  void dialogKeys() {
    QFETCH(int, row);
    const cases::DialogKey& c = cases::kDialogKeys[row];
    const TMessageDialog dialog("Zorvanka", "  one\rtwo\r\nthree", {mbNo, mbYes});
    const TDialogAction action = dialog.KeyPressed(c.key, c.focused);
    QCOMPARE(int(action.What), int(c.what));
    if (c.what != TDialogAction::None) QCOMPARE(action.Value, c.value);
  }

  // Esc answers Cancel where there is one, else No, else OK.
  void dialogEscape() {
    QCOMPARE(TMessageDialog("", "", {mbYes, mbNo, mbCancel}).KeyPressed(Key(TKey::Escape), 0).Value, int(mrCancel));
    QCOMPARE(TMessageDialog("", "", {mbOK}).KeyPressed(Key(TKey::Escape), 0).Value, int(mrOk));
  }

  // The dialog's layout on a screen of `ppi`: margins, the text's box (wrapped only past half the
  // screen's width), one centred row of buttons of equal width, all scaled from 96 ppi. The headless
  // message font is 6 x 13 pixels a character; a button's natural size is its text + 24 x 21.
  void dialogLayout_data() {
    QTest::addColumn<int>("ppi");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");     // the text's box: left top right bottom
    QTest::addColumn<bool>("wraps");
    QTest::addColumn<QString>("buttons");  // each button's box
    QTest::addColumn<QString>("client");
    // Three lines of at most 20 characters: 120 x 39. Buttons 75 wide at least, 16 apart.
    const QString three = QStringLiteral("twelve chars\r20 characters wide..\rshort");
    QTest::newRow("96 ppi, narrow text") << 96 << 1024 << three << "16 16 136 55" << false
                                         << "16 71 91 92, 107 71 182 92" << "198 104";
    QTest::newRow("120 ppi") << 120 << 1024 << three << "20 20 140 59" << false
                             << "20 79 114 100, 134 79 228 100" << "248 115";
    QTest::newRow("144 ppi") << 144 << 1024 << three << "24 24 144 63" << false
                             << "24 87 137 108, 161 87 274 108" << "298 126";
    // 60 characters (360 px) on a screen 1024 wide: the text box is wider than the row.
    const QString wide = QString(60, QChar('x'));
    QTest::newRow("wide text, centred row") << 96 << 1024 << wide << "16 16 376 29" << false
                                            << "113 45 188 66, 204 45 279 66" << "392 78";
    QTest::newRow("wider than half the screen wraps") << 96 << 600 << wide << "16 16 316 42" << true
                                                      << "83 58 158 79, 174 58 249 79" << "332 91";
  }
  void dialogLayout() {
    QFETCH(int, ppi);
    QFETCH(int, screenWidth);
    QFETCH(QString, message);
    Headless().pixelsPerInch = ppi;
    Headless().size = {screenWidth, 768};
    const TDialogLayout layout = TMessageDialog("Zorvanka", message.toStdString(), {mbYes, mbNo}).Layout(Backend());
    const auto box = [](const TRect& r) { return QStringLiteral("%1 %2 %3 %4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom); };
    QFETCH(QString, text);
    QFETCH(bool, wraps);
    QFETCH(QString, buttons);
    QFETCH(QString, client);
    QStringList placed;
    for (const TDialogLayout::Button& b : layout.Buttons) placed << box(b.Bounds);
    QCOMPARE(box(layout.TextBounds), text);
    QCOMPARE(layout.WrapWidth, wraps ? screenWidth / 2 : 0);
    QCOMPARE(placed.join(", "), buttons);
    QCOMPARE(QStringLiteral("%1 %2").arg(layout.Client.Width).arg(layout.Client.Height), client);
    QCOMPARE(layout.Title, String("Zorvanka"));
    QCOMPARE(layout.Buttons[0].Caption, (TCaption{"Yes", 0}));
    QCOMPARE(layout.Buttons[1].Caption, (TCaption{"No", 0}));
  }

  // A dialog with a Cyrillic letter (code page 1251) anywhere in its text is in Russian.
  void dialogLanguage_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QByteArray("Play again?\rYes or no") << "";
    QTest::newRow("Russian on its second line") << QByteArray("1 2 3\r\xC5\xF9\xE5?") << "ru";
    QTest::newRow("Io alone") << QByteArray("\xA8") << "ru";
    QTest::newRow("io alone") << QByteArray("\xB8") << "ru";
    QTest::newRow("other letters of the code page") << QByteArray("\x80\xA9\xBF") << "";
  }
  void dialogLanguage() {
    QFETCH(QByteArray, message);
    QFETCH(QString, language);
    const TDialogLayout layout = TMessageDialog("Zorvanka", message.toStdString(), {mbOK}).Layout(Backend());
    QCOMPARE(QString::fromStdString(layout.Language), language);
  }

  // The dialog goes over the active form, else over the main form; the keys go to the dialog.
  void dialogOwner() {
    TForm* main = nullptr;
    TForm* other = nullptr;
    Application->CreateForm(main);
    Application->CreateForm(other);
    Application->SetTitle("Zorvanka");
    std::istringstream commands("key y\n");  // the dialog's loop takes them; then they end
    Headless().input = &commands;
    std::ostringstream answers;
    Headless().output = &answers;
    QCOMPARE(MessageDlg("a\rb", {mbYes, mbNo}), mrYes);
    QCOMPARE(answers.str(), std::string("ok\n"));
    QCOMPARE(LastDialog().Owner, main->Peer());
    QCOMPARE(LastDialog().Layout.Lines, (std::vector<String>{"a", "b"}));
    QCOMPARE(LastDialog().Layout.Title, String("Zorvanka"));
    SurfaceOf(other->Peer())->active = true;
    QCOMPARE(MessageDlg("a", {mbYes, mbNo}), mrCancel);  // the commands' end closes it
    QCOMPARE(LastDialog().Owner, other->Peer());
    Application->Finalize();
  }

  // The drawn menu's keys: F10 or Alt alone to the bar and back, the arrows along the bar (round)
  // and down the open menu, Enter to open and to choose, Esc a step back, access keys with or
  // without Alt. Meanwhile the keys are the menu's: the focus stays where it was.
  void drawnMenuKeys_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("F10 to the bar") << "F10" << "bar 0" << "";
    QTest::newRow("Alt alone too") << "Alt" << "bar 0" << "";
    QTest::newRow("F10 again leaves it") << "F10 F10" << "none" << "";
    QTest::newRow("Alt alone leaves it") << "F10 Alt" << "none" << "";
    QTest::newRow("Right round the bar") << "F10 Right Right" << "bar 0" << "";
    QTest::newRow("Left round the bar") << "F10 Left" << "bar 1" << "";
    QTest::newRow("Tab is nobody's") << "F10 Tab" << "bar 0" << "";
    QTest::newRow("Down opens on the first entry") << "F10 Down" << "open 0 0" << "";
    QTest::newRow("Enter opens") << "F10 Return" << "open 0 0" << "";
    QTest::newRow("then chooses") << "F10 Return Return" << "none" << "&New";
    QTest::newRow("Down, Enter chooses the second") << "F10 Down Down Return" << "none" << "E&xit";
    QTest::newRow("Up goes round") << "F10 Down Up" << "open 0 1" << "";
    QTest::newRow("Right opens the next menu") << "F10 Down Right" << "open 1 0" << "";
    QTest::newRow("Esc closes the menu") << "F10 Down Escape" << "bar 0" << "";
    QTest::newRow("Esc twice leaves") << "F10 Down Escape Escape" << "none" << "";
    QTest::newRow("Alt+letter opens its menu") << "alt+H" << "open 1 0" << "";
    QTest::newRow("a letter on the bar opens") << "F10 G" << "open 0 0" << "";
    QTest::newRow("a letter in the menu chooses") << "alt+G X" << "none" << "E&xit";
    QTest::newRow("with Alt too") << "alt+G alt+N" << "none" << "&New";
    QTest::newRow("a letter no entry has") << "alt+G Q" << "open 0 0" << "";
    QTest::newRow("Alt+letter no entry has") << "alt+Q" << "none" << "";
  }
  void drawnMenuKeys() {
    QFETCH(QString, keys);
    QFETCH(QString, state);
    QFETCH(QString, chosen);
    Drawn d;
    QCOMPARE(d.form.ActiveControl(), d.buttons[0]);
    for (const QString& key : keys.split(' ')) d.events().KeyPressed(KeyNamed(key));
    QCOMPARE(d.menuState(), state);
    QCOMPARE(d.chosen.join(' '), chosen);
    QCOMPARE(d.form.ActiveControl(), d.buttons[0]);
  }

  // The drawn menu by the mouse: a press on a bar entry opens its menu over the form, one on an
  // entry chooses it at the release, one on the open entry again or anywhere else closes it (and
  // goes no further); what the menu covered is painted again; then the keys are the form's again.
  void drawnMenuMouse() {
    Drawn d;
    QCOMPARE(d.menu->Items()->Items(0)->Peer()->Bounds(), (TRect{0, -20, 36, 0}));
    QCOMPARE(d.menu->Items()->Items(0)->Items(1)->Peer()->Bounds(), (TRect{2, 24, 98, 46}));
    QCOMPARE(d.at(20, 29), kGrey);  // button B1's bottom edge
    d.click(18, -10);
    QCOMPARE(d.menuState(), QStringLiteral("open 0 -1"));
    QVERIFY(d.menu->Items()->Items(0)->Peer()->Open());
    QCOMPARE(d.at(20, 29), kFace);  // the menu over it
    QCOMPARE(d.at(20, -20), kGrey);  // the bar's entry drawn sunken while its menu is open
    d.click(18, -10);
    QCOMPARE(d.menuState(), QStringLiteral("none"));
    QCOMPARE(d.at(20, 29), kGrey);
    d.click(50, -10);
    QCOMPARE(d.menuState(), QStringLiteral("open 1 -1"));
    d.click(140, 28);  // on button B2, beside the open menu: it only closes the menu
    QCOMPARE(d.menuState(), QStringLiteral("none"));
    QCOMPARE(d.form.ActiveControl(), d.buttons[0]);
    d.click(18, -10);
    d.click(50, 35);
    QCOMPARE(d.chosen.join(' '), QStringLiteral("E&xit"));
    QCOMPARE(d.menuState(), QStringLiteral("none"));
    d.events().KeyPressed(KeyNamed("Tab"));
    QCOMPARE(d.form.ActiveControl(), d.buttons[1]);
    d.click(120, 20);
    QCOMPARE(d.chosen.join(' '), QStringLiteral("E&xit B2"));
  }

  // The composition of a form on its surface: what a hidden or moved button leaves bare shows the
  // form's face again, a button shows where it went, the later of two that overlap lies on top,
  // and a caption wider than its button is cut at the button's edges.
  void drawnComposition() {
    Drawn d;
    QCOMPARE(d.at(5, 50), kRed);
    QCOMPARE(d.at(10, 10), kBlack);  // B1 has the focus: the default button's frame
    QCOMPARE(d.at(90, 10), kWhite);  // B2's raised edge
    d.buttons[1]->Hide();
    QCOMPARE(d.at(90, 10), kRed);
    QCOMPARE(d.at(149, 30), kRed);
    d.buttons[1]->Show();
    QCOMPARE(d.at(90, 10), kWhite);
    d.buttons[1]->SetBounds(40, 60, 60, 21);
    QCOMPARE(d.at(90, 10), kRed);
    QCOMPARE(d.at(40, 60), kWhite);
    d.buttons[1]->SetBounds(30, 20, 60, 21);  // over B1 (10 .. 70 x 10 .. 31)
    QCOMPARE(d.at(30, 20), kWhite);
    QCOMPARE(d.at(89, 25), kGrey);  // B2's right edge, beyond B1
    d.buttons[1]->Hide();
    QCOMPARE(d.at(30, 20), kFace);  // B1 shows again under it
    d.buttons[0]->SetCaption("a caption far wider than its button");
    d.form.Invalidate({0, 0, 200, 120});  // everything round it painted again too
    QCOMPARE(d.at(28, 20), kBlack);  // its blocks
    QCOMPARE(d.at(9, 20), kRed);
    QCOMPARE(d.at(71, 20), kRed);
    // Nothing waits: a paint with nothing lost draws nothing.
    DeliverPending();
    RecordingDrawnCanvas canvas;
    d.events().Paint(canvas, {0, 0, 0, 0});
    QCOMPARE(canvas.log.join(" | "), QString());
  }

  // A drawn button's face: raised edges, the caption centred with its access key's letter
  // underlined; with the focus, the default button's dark frame and the dotted focus mark; held
  // down by the mouse, a flat shadow edge and the caption a pixel down and to the right. Pixels
  // in the button's own coordinates: B1 is "&Yes" with the focus, B2 "No".
  void drawnButtonFace_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("pixels");
    QTest::newRow("plain") << 1 << false
                           << "0,10=ffffff 30,0=ffffff 59,10=a0a0a0 30,20=a0a0a0 4,4=f0f0f0 25,7=000000 24,7=f0f0f0 25,16=f0f0f0";
    QTest::newRow("focused, an access key") << 0 << false
                                            << "0,10=000000 1,10=ffffff 58,10=a0a0a0 4,4=000000 5,4=f0f0f0 4,6=000000 "
                                               "21,16=000000 26,16=000000 27,16=f0f0f0 22,7=000000";
    QTest::newRow("held down") << 1 << true << "0,10=000000 1,10=a0a0a0 58,10=a0a0a0 26,8=000000 25,7=f0f0f0";
  }
  void drawnButtonFace() {
    QFETCH(int, button);
    QFETCH(bool, held);
    QFETCH(QString, pixels);
    Drawn d;
    const TRect b = d.buttons[static_cast<std::size_t>(button)]->BoundsRect();
    if (held) d.events().Mouse(b.Left + 30, b.Top + 10 + d.peer()->ClientTop(), true);
    for (const QString& pixel : pixels.split(' ')) {
      const QStringList parts = pixel.split(QRegularExpression(QStringLiteral("[,=]")));
      const int x = parts[0].toInt(), y = parts[1].toInt();
      QCOMPARE(QStringLiteral("%1,%2=%3").arg(x).arg(y).arg(d.at(b.Left + x, b.Top + y), 6, 16, QChar('0')), pixel);
    }
    if (!held) return;
    QVERIFY(d.chosen.isEmpty());  // pressed at the release, not before
    d.events().Mouse(b.Left + 30, b.Top + 10 + d.peer()->ClientTop(), false);
    QCOMPARE(d.chosen.join(' '), QStringLiteral("B2"));
    QCOMPARE(d.at(b.Left + 1, b.Top + 10), kWhite);  // raised again
  }

  // The drawn dialog: its text where the layout puts it, its focused button drawn as the default
  // (Tab moves it), a press on one button let go on another answering nothing, a click answering.
  void drawnDialog() {
    Drawn d;
    const TMessageDialog dialog("Zorvanka", "Play again?\rYes or no", {mbYes, mbNo});
    const TDialogLayout layout = dialog.Layout(Backend());
    const TRect yes = layout.Buttons[0].Bounds, no = layout.Buttons[1].Bounds;
    QStringList seen;
    const auto pixel = [](int x, int y) {
      const TRgbImage& p = Headless().Active()->picture;
      std::uint32_t word;
      std::memcpy(&word, &p.Pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.Width) + static_cast<std::size_t>(x)) * 4], 4);
      return word & 0xFFFFFF;
    };
    int looks = 0;
    LookingCommands lines({"key Tab", "key Tab", QStringLiteral("click %1 %2").arg((no.Left + no.Right) / 2).arg((no.Top + no.Bottom) / 2)}, [&] {
      QVERIFY(Headless().Active() != d.surface());
      seen << QStringLiteral("%1%2").arg(pixel(yes.Left, yes.Top) == kBlack ? "Yes" : "").arg(pixel(no.Left, no.Top) == kBlack ? "No" : "");
      if (++looks == 1) {  // the text: "Play again?", its first letter a block, a space none
        QCOMPARE(pixel(layout.TextBounds.Left + 1, layout.TextBounds.Top + 4), kBlack);
        QCOMPARE(pixel(layout.TextBounds.Left + 4 * 6 + 2, layout.TextBounds.Top + 4), kFace);
        QCOMPARE(pixel(layout.TextBounds.Left + 1, layout.TextBounds.Top + 13 + 4), kBlack);  // the second line
      }
      if (looks == 2) {  // pressed on Yes, let go on No
        TSurfaceEvents& events = Headless().Active()->events;
        events.Mouse(yes.Left + 5, yes.Top + 5, true);
        events.Mouse(no.Left + 5, no.Top + 5, false);
      }
    });
    std::istream commands(&lines);
    std::ostringstream answers;
    Headless().input = &commands;
    Headless().output = &answers;
    QCOMPARE(Backend().ShowMessageDialog(layout, dialog, d.form.Peer()), mrNo);
    QCOMPARE(seen.join(' '), QStringLiteral("Yes No No"));
    QCOMPARE(Headless().Active(), d.surface());  // the form is active again
    QVERIFY(d.chosen.isEmpty());
  }

  // The dialog's text wrapped at word breaks, a word wider than the width between its letters,
  // leading spaces kept; width 0 leaves it as it is. (6 pixels a character.)
  void drawnWrapping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("lines");
    QTest::newRow("unwrapped") << "one two three" << 0 << "one two three";
    QTest::newRow("at a word break") << "one two three" << 42 << "one two|three";
    QTest::newRow("fits exactly") << "one two" << 42 << "one two";
    QTest::newRow("a long word") << "xxxxxxxxxx" << 24 << "xxxx|xxxx|xx";
    QTest::newRow("a word, then a long one") << "ab cdefghij" << 30 << "ab|cdefg|hij";
    QTest::newRow("leading spaces") << "  one" << 60 << "  one";
  }
  void drawnWrapping() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, lines);
    QStringList out;
    for (const String& line : WrapText(HeadlessBackend(), TFont(), {text.toStdString()}, width)) out << QString::fromStdString(line);
    QCOMPARE(out.join('|'), lines);
  }

  // Whatever order a window system reports activation and the focus in, the focus ends on the
  // control the toolkit gave it: Activated before Shown (the drawn form reports Shown first), the
  // focus put on the window itself before Activated(true), a button's FocusChanged(false) before
  // Activated(false), the strip (which reports nothing) left before Activated(true).
  void reportOrder() {
    {
      TForm form(nullptr);
      form.SetClientSize(100, 80);
      auto* button = new TButton(&form);
      button->SetParent(&form);
      button->SetBounds(0, 0, 20, 20);
      int activations = 0;
      form.OnActivate = [&](TObject*) { ++activations; };
      form.Show();
      TSurfaceEvents& surface = DrawnOf(form.Peer())->SurfaceEvents();
      surface.Activated(true);  // before the surface said Shown
      QCOMPARE(activations, 1);
      QCOMPARE(form.ActiveControl(), button);
      surface.Shown(false);
      QCOMPARE(activations, 1);
    }
    Board board;
    board.window().Shown(false);
    QCOMPARE(board.focused(), QStringLiteral("B1"));
    board.peer()->MoveFocus(nullptr);  // the window system put it on the window
    board.window().Activated(true);
    QCOMPARE(board.focused(), QStringLiteral("B1"));
    board.window().KeyPressed(Key(TKey::Tab));
    board.peer()->MoveFocus(nullptr);  // the focus left first, then the deactivation came
    board.window().Activated(false);
    board.window().Activated(true);
    QCOMPARE(board.focused(), QStringLiteral("B2"));
    board.window().KeyPressed(Key(TKey::Up));
    board.window().KeyPressed(Key(TKey::Up));  // onto the strip, which reports no focus of its own
    board.peer()->MoveFocus(nullptr);
    board.window().Activated(true);
    QCOMPARE(board.focused(), QStringLiteral("strip"));
  }

  // The toolkit's state for a harness: the forms with their controls (caption, access key, place,
  // focus, default look) and menu, and the open dialog with its focus as it moves.
  void toolkitState() {
    TForm* main = nullptr;
    Application->CreateForm(main);
    Application->SetTitle("Zorvanka");
    main->SetCaption("Main");
    auto* button = new TButton(main);
    button->SetName("Button1");
    button->SetParent(main);
    button->SetBounds(10, 20, 30, 40);
    button->SetCaption("&Go");
    main->Show();
    DeliverPending();
    const QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(ToolkitState())).object();
    QVERIFY(state[QStringLiteral("dialog")].isNull());
    const QJsonObject form = state[QStringLiteral("forms")].toArray()[0].toObject();
    QCOMPARE(form[QStringLiteral("title")].toString(), QStringLiteral("Main"));
    QVERIFY(form[QStringLiteral("active")].toBool());
    const QJsonObject child = form[QStringLiteral("children")].toArray()[0].toObject();
    QCOMPARE(QJsonDocument(child).toJson(QJsonDocument::Compact),
             QByteArray(R"({"accessKey":0,"bounds":[10,20,40,60],"default":true,"focused":true,"kind":"button","name":"Button1","text":"Go","visible":true})"));
    std::istringstream commands("state\nkey Tab\nstate\nkey Escape\n");
    std::ostringstream answers;
    Headless().input = &commands;
    Headless().output = &answers;
    QCOMPARE(MessageDlg("a\rb", {mbYes, mbNo}), mrNo);
    const QStringList replies = QString::fromStdString(answers.str()).split('\n');
    QStringList focus;
    for (const int i : {0, 2}) {
      const QJsonObject dialog = QJsonDocument::fromJson(replies[i].toUtf8()).object()[QStringLiteral("dialog")].toObject();
      QCOMPARE(dialog[QStringLiteral("title")].toString(), QStringLiteral("Zorvanka"));
      QCOMPARE(dialog[QStringLiteral("lines")].toArray(), (QJsonArray{"a", "b"}));
      for (const QJsonValue b : dialog[QStringLiteral("buttons")].toArray())
        if (b[QStringLiteral("focused")].toBool() && b[QStringLiteral("default")].toBool()) focus << b[QStringLiteral("caption")].toString();
    }
    QCOMPARE(focus.join(' '), QStringLiteral("Yes No"));
    QVERIFY(QJsonDocument::fromJson(QByteArray::fromStdString(ToolkitState())).object()[QStringLiteral("dialog")].isNull());
    Application->Finalize();
  }
};

QTEST_APPLESS_MAIN(TestToolkit)
#include "test_toolkit.moc"
