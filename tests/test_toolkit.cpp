// The toolkit's own logic on a fake back end: ownership, tab order and the keyboard rules,
// activation, fitting the layout, the frame's position, painting order and the dialog's keys.
#include <QDebug>
#include <QSet>
#include <QTest>
#include <algorithm>

#include "fake_backend.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/forms.h"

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
  FakeFormPeer* peer() const { return dynamic_cast<FakeFormPeer*>(form.Peer()); }
  QString focused() const {
    const TWinControl* active = form.ActiveControl();
    return active ? QString::fromStdString(active == strip ? "strip" : active->Name()) : QStringLiteral("form");
  }
  TForm form;
  TToolBar* strip;
  std::vector<TButton*> buttons;
};

TKeyPress Key(TKey key, bool shift = false, bool alt = false) { return {key, 0, shift, alt, false}; }
TKeyPress Letter(char letter, bool alt = false, bool shift = false) { return {TKey::Letter, letter, shift, alt, false}; }

// Records what is painted, in order.
struct RecordingCanvas : TCanvas {
  QStringList log;
  void FillRect(const TRect& r, TColor c) override { log << QStringLiteral("fill %1,%2,%3,%4 %5").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom).arg(static_cast<quint32>(c), 0, 16); }
  void DrawLine(int x1, int y1, int x2, int y2, TColor c) override { log << QStringLiteral("line %1,%2-%3,%4 %5").arg(x1).arg(y1).arg(x2).arg(y2).arg(static_cast<quint32>(c), 0, 16); }
  void DrawBitmap(int x, int y, const TRgbImage& b) override { log << QStringLiteral("bitmap %1,%2 %3x%4").arg(x).arg(y).arg(b.Width).arg(b.Height); }
  void SetClipRect(const TRect& r) override { log << QStringLiteral("clip %1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom); }
  void ResetClip() override { log << QStringLiteral("unclip"); }
};
}  // namespace
Q_DECLARE_METATYPE(TKeyPress)

class TestToolkit : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    Fake().pixelsPerInch = 96;
    Screen->SetPixelsPerInchForTesting(0);
  }

  // MulDiv rounds to the nearest, halves away from zero; a font's size follows its height.
  void mulDivAndFontSize() {
    QCOMPARE(MulDiv(-11, 120, 96), -14);
    QCOMPARE(MulDiv(-11, 144, 96), -17);
    QCOMPARE(MulDiv(25, 96, 72), 33);
    QCOMPARE(MulDiv(25, 120, 72), 42);
    QCOMPARE(MulDiv(1, 1, 2), 1);
    QCOMPARE(MulDiv(-1, 1, 2), -1);
    QCOMPARE(MulDiv(3, 1, 4), 1);
    QCOMPARE(MulDiv(7, -1, 2), -4);
    TFont font;
    font.SetSize(25);
    QCOMPARE(font.Height(), -33);
    QCOMPARE(font.Size(), 25);
    Fake().pixelsPerInch = 120;
    TFont at120;
    at120.SetSize(25);
    QCOMPARE(at120.Height(), -42);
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
      QVERIFY(board.form.KeyDown(key));
      seen << board.focused();
    }
    QCOMPARE(seen.join(' '), QStringLiteral("B2 B4 B1 B4 B2 B1 B2 B4 B2 B1"));
    QVERIFY(board.form.KeyDown(Key(TKey::Up)));
    QCOMPARE(board.focused(), QStringLiteral("strip"));
    QVERIFY(board.form.KeyDown(Key(TKey::Tab)));
    QCOMPARE(board.focused(), QStringLiteral("B1"));
    QVERIFY(!board.form.KeyDown(Key(TKey::Tab, false, true)));
    QVERIFY(!board.form.KeyDown(Key(TKey::Space)));
    QCOMPARE(board.focused(), QStringLiteral("B1"));
  }

  // A focused control that is hidden hands the focus to the form, not to the next control;
  // a disabled one is skipped.
  void hiddenFocusGoesToTheForm() {
    Board board;
    board.form.SelectNext(nullptr, true, true);
    board.buttons[0]->Hide();
    QCOMPARE(board.focused(), QStringLiteral("form"));
    FakeOf(board.buttons[1]->Peer())->enabled = false;
    board.form.KeyDown(Key(TKey::Tab));
    QCOMPARE(board.focused(), QStringLiteral("B3"));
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
    board.form.WindowShown(true);
    QCOMPARE(activations, 0);
    board.form.WindowShown(false);
    board.form.WindowShown(false);
    QCOMPARE(activations, 1);
    QCOMPARE(focusAtActivation, QStringLiteral("B1"));
  }

  // Fitting to 120 ppi: the font scales by 120/96, then every edge by measured/13; the strip keeps
  // its height and takes the new client width; the frame's position does not move.
  void fittingTheLayout() {
    Fake().pixelsPerInch = 120;
    Board board;
    board.form.SetBounds(211, 348, 0, 0);
    board.form.ScaleToScreen(120);
    QCOMPARE(board.form.Font().Height(), -14);  // "0" measures 16: the layout scales by 16/13
    QCOMPARE(board.form.ClientWidth(), 123);
    QCOMPARE(board.form.ClientHeight(), 98);
    QCOMPARE(board.peer()->clientWidth, 123);
    QCOMPARE(board.buttons[3]->BoundsRect(), (TRect{37, 30, 63, 55}));
    QCOMPARE(FakeOf(board.buttons[3]->Peer())->bounds, (TRect{37, 30, 63, 55}));
    QCOMPARE(board.strip->BoundsRect(), (TRect{0, 0, 123, 25}));
    QCOMPARE(board.peer()->frameLeft, 211);
    QCOMPARE(board.peer()->frameTop, 348);
    QCOMPARE(FakeOf(board.buttons[0]->Peer())->fontHeight, -14);  // the children take the form's font
  }

  // A negative designed position is raised to 0; the frame follows the border settings.
  void frame() {
    Board board;
    board.form.SetBounds(-40, -7, 0, 0);
    QCOMPARE(board.peer()->frameLeft, 0);
    QCOMPARE(board.peer()->frameTop, 0);
    board.form.SetBounds(-1, 348, 0, 0);
    QCOMPARE(board.peer()->frameLeft, 0);
    QCOMPARE(board.peer()->frameTop, 348);
    board.form.SetBorderStyle(bsSingle);
    board.form.SetBorderIcons({biSystemMenu, biMinimize, biMaximize});
    QVERIFY(!board.peer()->frame.Sizeable);
    QVERIFY(!board.peer()->frame.Maximize);  // a single frame has no maximise box
    QVERIFY(board.peer()->frame.SystemMenu && board.peer()->frame.Minimize);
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
    board.form.PaintClient(canvas);
    QCOMPARE(canvas.log.join(" | "), QStringLiteral("fill 0,0,100,80 8000000f | clip 0,24,10,34 | unclip"));
    RecordingCanvas strip;
    board.strip->Paint(strip);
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
      for (int g : greys) out.Pixels.insert(out.Pixels.end(), 3, static_cast<unsigned char>(g));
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
    TRgbImage screen = image(1, 1, {});
    screen.Layout = TPixelLayout::Xrgb32;
    screen.Pixels = {10, 20, 30, 0xFF};
    QCOMPARE(ResampleBitmap(screen, 2, 2).Pixels, (std::vector<unsigned char>{10, 20, 30, 0xFF, 10, 20, 30, 0xFF,
                                                                              10, 20, 30, 0xFF, 10, 20, 30, 0xFF}));
  }

  // The dialog: lines split at CR, Yes before No with their access keys; the keys' answers.
  void dialogKeys_data() {
    QTest::addColumn<int>("focused");
    QTest::addColumn<TKeyPress>("key");
    QTest::addColumn<int>("what");
    QTest::addColumn<int>("value");
    using A = TMessageDialog::Action;
    QTest::newRow("Esc") << 0 << Key(TKey::Escape) << int(A::Answer) << int(mrNo);
    QTest::newRow("Esc on No") << 1 << Key(TKey::Escape) << int(A::Answer) << int(mrNo);
    QTest::newRow("Y") << 1 << Letter('Y') << int(A::Answer) << int(mrYes);
    QTest::newRow("Alt+Y") << 1 << Letter('Y', true) << int(A::Answer) << int(mrYes);
    QTest::newRow("N") << 0 << Letter('N') << int(A::Answer) << int(mrNo);
    QTest::newRow("Alt+N") << 0 << Letter('N', true) << int(A::Answer) << int(mrNo);
    QTest::newRow("Shift+Y") << 0 << Letter('Y', false, true) << int(A::None) << 0;
    QTest::newRow("another letter") << 0 << Letter('Q') << int(A::None) << 0;
    QTest::newRow("Right") << 0 << Key(TKey::Right) << int(A::Focus) << 1;
    QTest::newRow("Right, round") << 1 << Key(TKey::Right) << int(A::Focus) << 0;
    QTest::newRow("Left, round") << 0 << Key(TKey::Left) << int(A::Focus) << 1;
    QTest::newRow("Down") << 0 << Key(TKey::Down) << int(A::Focus) << 1;
    QTest::newRow("Up") << 1 << Key(TKey::Up) << int(A::Focus) << 0;
    QTest::newRow("Space is the button's") << 0 << Key(TKey::Space) << int(A::None) << 0;
  }
  void dialogKeys() {
    QFETCH(int, focused);
    QFETCH(TKeyPress, key);
    QFETCH(int, what);
    QFETCH(int, value);
    const TMessageDialog dialog("Zorvanka", "  one\rtwo\r\nthree", {mbNo, mbYes});
    QCOMPARE(dialog.Lines(), (std::vector<String>{"  one", "two", "three"}));
    QCOMPARE(dialog.Buttons().size(), std::size_t{2});
    QCOMPARE(dialog.Buttons()[0].Caption, String("&Yes"));
    QCOMPARE(dialog.Buttons()[0].AccessKey, 'Y');
    QCOMPARE(dialog.Buttons()[1].Caption, String("&No"));
    const TMessageDialog::Action action = dialog.KeyDown(key, focused);
    QCOMPARE(int(action.What), what);
    if (what != TMessageDialog::Action::None) QCOMPARE(action.Value, value);
  }

  // Esc answers Cancel where there is one, else No, else OK.
  void dialogEscape() {
    QCOMPARE(TMessageDialog("", "", {mbYes, mbNo, mbCancel}).KeyDown(Key(TKey::Escape), 0).Value, int(mrCancel));
    QCOMPARE(TMessageDialog("", "", {mbOK}).KeyDown(Key(TKey::Escape), 0).Value, int(mrOk));
  }
};

QTEST_APPLESS_MAIN(TestToolkit)
#include "test_toolkit.moc"
