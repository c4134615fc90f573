// The main window as built and as a player first meets it: settings, components, menu, the
// first deal, activation, pictures, fonts and the keyboard.
#include <QAction>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <cstdio>
#include <dlfcn.h>
extern "C" {
#include <jpeglib.h>
}

#include "qt_fixture.h"
#include "resources/resources.h"

namespace {
TWinControl* Focused(const Window& window) { return window->ActiveControl(); }

// Every decode of a picture starts libjpeg's decompressor once; counted here on its way to
// libjpeg's own (libjpeg is a shared library, so the program's call reaches this one first).
int decodes = 0;
}  // namespace

extern "C" boolean jpeg_start_decompress(j_decompress_ptr cinfo) {
  static const auto libjpeg = reinterpret_cast<boolean (*)(j_decompress_ptr)>(dlsym(RTLD_NEXT, "jpeg_start_decompress"));
  ++decodes;
  return libjpeg(cinfo);
}

class TestWindow : public QObject {
  Q_OBJECT
 private slots:
  // The window: caption, client area, fixed frame without maximise box, position, colour, font.
  void windowSettings() {
    Window window;
    QWidget* top = QtWidget(window.form.get());
    QCOMPARE(top->windowTitle(), QStringLiteral("Zorvanka."));
    QCOMPARE(QtClient(window.form.get())->size(), QSize(416, 440));
    auto* bar = static_cast<QMainWindow*>(top)->menuBar();
    QCOMPARE(QtClient(window.form.get())->geometry().top(), bar->geometry().bottom() + 1);
    QCOMPARE(top->minimumSize(), top->maximumSize());
    QCOMPARE(top->size(), QSize(416, 440 + bar->height()));
    const Qt::WindowFlags flags = top->windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(top->frameGeometry().topLeft(), QPoint(211, 348));
    QCOMPARE(window->Color(), clBtnFace);
    // The window font as the client area draws it: the stand-in for "MS Sans Serif" itself (not a
    // face put in its place), 11 pixels high with "0" 13 pixels, plain, in the window-text colour.
    const QWidget* client = QtClient(window.form.get());
    QCOMPARE(QFontInfo(client->font()).family(), client->font().family());
    QCOMPARE(client->font().pixelSize(), 11);
    QCOMPARE(QFontMetrics(client->font()).size(0, "0").height(), 13);
    QVERIFY(!client->font().bold() && !client->font().italic() && !client->font().underline() && !client->font().strikeOut());
    QCOMPARE(client->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
    // The icon drawn afresh at each size a desktop shows, each the drawing's pixels at that size,
    // handed over once the window has been painted.
    QTRY_VERIFY(!top->windowIcon().isNull());
    const QList<QSize> sizes = top->windowIcon().availableSizes();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
      QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
      const TRgbImage drawn = resources::Icon(size);
      const QImage want(drawn.Pixels.data(), size, size, size * 4, QImage::Format_RGB32);
      QCOMPARE(top->windowIcon().pixmap(size, size).toImage().convertToFormat(QImage::Format_RGB32), want);
    }
  }

  // Every component stands where the design puts it, in creation order, the later on top.
  void components_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    for (int i = 1; i <= 7; ++i) QTest::addRow("Image%d", i) << QString("Image%1").arg(i) << QRect(0, 24, 417, 417);
    QTest::newRow("ToolBar1") << "ToolBar1" << QRect(0, 0, 416, 25);
    for (int k = 1; k <= 16; ++k) {
      const int c = k - 1;
      QTest::addRow("Button%d", k) << QString("Button%1").arg(k) << QRect(104 * (c % 4), 24 + 104 * (c / 4), 105, 105);
    }
  }
  void components() {
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    Window window(false);
    TControl* control = nullptr;
    for (int i = 0; i < window->ControlCount(); ++i)
      if (window->Controls(i)->Name() == name.toStdString()) control = window->Controls(i);
    QVERIFY(control);
    QCOMPARE(QRect(control->Left(), control->Top(), control->Width(), control->Height()), bounds);
    QVERIFY(control->Visible());
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
      QCOMPARE(QtWidget(win)->geometry(), bounds);
      QCOMPARE(QtWidget(win)->parentWidget(), QtClient(window.form.get()));
    }
    if (name.startsWith("Button")) {
      auto* button = static_cast<TButton*>(control);
      QCOMPARE(QString::fromStdString(button->Caption()), name);  // before the first deal
      QCOMPARE(static_cast<QPushButton*>(QtWidget(button))->text(), name);
      QCOMPARE(button->TabOrder(), name.mid(6).toInt());
      QVERIFY(button->TabStop());
    }
    if (name == "ToolBar1") {
      QCOMPARE(window->ToolBar1->Caption(), String("ToolBar1"));
      QVERIFY(!window->ToolBar1->TabStop());
      QCOMPARE(window->ToolBar1->Align(), alTop);
    }
  }

  // Children are created pictures first, then the strip, then the tiles; Qt stacks them in that order.
  void creationOrder() {
    Window window(false);
    QStringList names;
    for (int i = 0; i < window->ControlCount(); ++i) names << QString::fromStdString(window->Controls(i)->Name());
    QStringList expected{"Image1", "Image2", "Image3", "Image4", "Image5", "Image6", "Image7", "ToolBar1"};
    for (int k = 1; k <= 16; ++k) expected << QString("Button%1").arg(k);
    QCOMPARE(names, expected);
    const QObjectList stack = QtClient(window.form.get())->children();
    QVERIFY(stack.indexOf(QtWidget(window->ToolBar1)) < stack.indexOf(QtWidget(window->Button1)));
    for (int k = 1; k < 16; ++k)  // Button k is Controls(7 + k)
      QVERIFY(stack.indexOf(QtWidget(static_cast<TWinControl*>(window->Controls(7 + k)))) <
              stack.indexOf(QtWidget(static_cast<TWinControl*>(window->Controls(8 + k)))));
  }

  // Menu "Game" holds "New" and "Exit", without accelerator marks or shortcuts.
  void menu() {
    Window window(false);
    QCOMPARE(window->MainMenu1->Items()->Count(), 1);
    QCOMPARE(window->MainMenu1->Items()->Items(0), window->Game1);
    QCOMPARE(window->Game1->Count(), 2);
    QCOMPARE(window->Game1->Items(0), window->New1);
    QCOMPARE(window->Game1->Items(1), window->Exit1);
    auto* bar = static_cast<QMainWindow*>(QtWidget(window.form.get()))->menuBar();
    QCOMPARE(bar->actions().size(), 1);
    QCOMPARE(bar->actions()[0]->text(), QStringLiteral("Game"));
    const QList<QAction*> items = bar->actions()[0]->menu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QStringLiteral("New"));
    QCOMPARE(items[1]->text(), QStringLiteral("Exit"));
    for (QAction* action : items + bar->actions()) QVERIFY(action->shortcut().isEmpty());
  }

  // The first activation deals before the first painting: midnight gives the worked board.
  void firstDealBeforeFirstPaint() {
    Window window(false, 0, 0);
    QCOMPARE(window->Button1->Caption(), String("Button1"));
    for (TImage* image : {window->Image1, window->Image2, window->Image7}) QVERIFY(image->Visible());
    struct FirstPaint : QObject {
      TForm1* form;
      QString caption;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && caption.isEmpty()) caption = QString::fromStdString(form->Button1->Caption());
        return false;
      }
    } spy;
    spy.form = window.form.get();
    QtClient(window.form.get())->installEventFilter(&spy);
    window->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtWidget(window.form.get())));
    QTRY_VERIFY(!spy.caption.isEmpty());
    QCOMPARE(spy.caption, QStringLiteral("4"));
    QCOMPARE(window.board(), QStringLiteral("4 6 2 8 / 1 5 7 0 / 9 10 11 3 / 13 14 15 12"));
    QCOMPARE(window->EmptyCell, 7);
    QCOMPARE(window.hiddenTiles(), 1);
    QVERIFY(!window->Tiles[7]->Visible());
    QVERIFY(!QtWidget(window->Tiles[7])->isVisible());
    QCOMPARE(window->Tiles[7]->Caption(), String("0"));
    QCOMPARE(window->Numbers, (std::array<std::int32_t, 16>{4, 6, 2, 8, 1, 5, 7, 0, 9, 10, 11, 3, 13, 14, 15, 12}));
    for (int c = 0; c < 16; ++c) QCOMPARE(window->Tiles[static_cast<std::size_t>(c)], window->Controls(8 + c));
    QCOMPARE(window->ClickedCell, 0);
  }

  // The tick count picks the picture, t mod 7 (unsigned); only that one is decoded and shown.
  void pictureFromTickCount_data() {
    QTest::addColumn<quint32>("tick");
    QTest::addColumn<int>("picture");
    QTest::newRow("0") << 0u << 0;
    QTest::newRow("6") << 6u << 6;
    QTest::newRow("13") << 13u << 6;
    QTest::newRow("largest tick") << 4294967295u << 3;  // 2^32 - 1 = 7 * 613566756 + 3
    QTest::newRow("past 2^31") << 2147483648u << 2;
  }
  void pictureFromTickCount() {
    QFETCH(quint32, tick);
    QFETCH(int, picture);
    const int before = decodes;
    Window window(true, 0, tick);
    QtClient(window.form.get())->repaint();
    for (int i = 0; i < 7; ++i) {
      QCOMPARE(window->Pictures[static_cast<std::size_t>(i)]->Visible(), i == picture);
    }
    QCOMPARE(decodes - before, 1);
  }

  // A picture is decoded when it first shows, and kept: deals over pictures already shown decode
  // nothing more, and no deal decodes a picture that stays hidden.
  void onlyShownPicturesDecoded() {
    const int before = decodes;
    Window window(true, 0, 0);
    QtClient(window.form.get())->repaint();
    QCOMPARE(decodes - before, 1);
    // Ticks 0 and 7 choose Image1, 5 and 12 Image6: five more deals, one more picture shown.
    const struct { std::uint32_t tick; int decoded; } deals[] = {{7, 1}, {5, 2}, {12, 2}, {0, 2}, {5, 2}};
    for (const auto& [tick, decoded] : deals) {
      SetClock(0, tick);
      QtAction(window->New1)->trigger();
      QtClient(window.form.get())->repaint();
      QVERIFY2(decodes - before == decoded,
               qPrintable(QStringLiteral("after the deal at tick %1: %2 pictures decoded, not %3")
                              .arg(tick).arg(decodes - before).arg(decoded)));
    }
  }

  // The gap shows the picture beneath at its natural size; the strip covers the picture's first row.
  void gapShowsThePicture() {
    Window window(true, 0, 0);  // gap in cell 7 (left 312, top 128), Image1
    const QImage shot = QtClient(window.form.get())->grab().toImage();
    // Picture 1 as `djpeg -dct int` decodes it, at (x, y - 24).
    const struct { QPoint at; QRgb rgb; } reference[] = {
        {{320, 140}, 0x586049}, {{400, 220}, 0x8EB14D}, {{360, 180}, 0x637B31}};
    for (const auto& [at, rgb] : reference) QCOMPARE(shot.pixel(at) & 0xFFFFFFu, rgb);
    QCOMPARE(shot.pixelColor(200, 12), QtWidget(window->ToolBar1)->palette().color(QPalette::Button));
    // The tiles lie over the strip's lowest row, and the higher-numbered over its neighbour.
    const QImage button2 = QtWidget(window->Button2)->grab().toImage();
    QCOMPARE(shot.pixelColor(150, 24), button2.pixelColor(46, 0));
    const QImage button1 = QtWidget(window->Button1)->grab().toImage();
    QVERIFY(button1.pixelColor(104, 36) != button2.pixelColor(0, 36));  // else the next line proves nothing
    QCOMPARE(shot.pixelColor(104, 60), button2.pixelColor(0, 36));
  }

  // Each tile's font is 25 points (-33 pixels at 96 per inch) from the first deal on; the window's stays.
  void tileFont() {
    Window window;
    for (TButton* tile : window->Tiles) {
      QCOMPARE(tile->Font().Height(), -33);
      QCOMPARE(tile->Font().Name(), window->Font().Name());
      QCOMPARE(tile->Font().Style(), window->Font().Style());
      QCOMPARE(tile->Font().Color(), window->Font().Color());
      QCOMPARE(QtWidget(tile)->font().pixelSize(), 33);
      QCOMPARE(QtWidget(tile)->font().family(), QtClient(window.form.get())->font().family());
    }
    QCOMPARE(window->Font().Height(), -11);
  }

  // The activation deals once: not on re-activation, minimise/restore, the menu or a click; "New" deals again.
  void activationOnlyOnce() {
    Window window(true, 0, 0);
    const QString first = window.board();
    SetClock(43200000, 0);  // a deal now would give the noon board
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QtWidget(window.form.get())->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(QtWidget(window.form.get())));
    QtWidget(window.form.get())->showMinimized();
    QTest::qWait(20);
    QtWidget(window.form.get())->showNormal();
    QTest::qWait(20);
    ClickOn(window.form.get(), window->Button1);  // cell 0 is not next to the gap
    auto* bar = static_cast<QMainWindow*>(QtWidget(window.form.get()))->menuBar();
    QMenu* game = bar->actions()[0]->menu();
    game->popup(QPoint(0, 0));
    game->close();
    QCOMPARE(window.board(), first);
    QtAction(window->New1)->trigger();
    QCOMPARE(window.board(), QStringLiteral("10 0 2 4 / 15 5 14 6 / 9 1 3 7 / 13 8 11 12"));
    QCOMPARE(window.hiddenTiles(), 1);
    QVERIFY(!window->Tiles[1]->Visible());
  }

  // Shown minimised, the window deals at its first restore.
  void startedMinimised() {
    Window window(false, 0, 0);
    QtWidget(window.form.get())->setWindowState(Qt::WindowMinimized);
    window->Show();
    QTest::qWait(20);
    QCOMPARE(window->Button1->Caption(), String("Button1"));
    QtWidget(window.form.get())->setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(window->Button1->Caption(), String("4"));
  }

  // Focus starts on Button1; Tab and Shift+Tab go round the visible tiles; the arrows also stop on the strip.
  void keyboardFocus() {
    Window window(true, 0, 0);  // gap in cell 7: Button8 is hidden
    QVERIFY(QTest::qWaitForWindowActive(QtWidget(window.form.get())));
    TForm* form = window.form.get();
    QCOMPARE(Focused(window), window->Button1);
    QVERIFY(static_cast<QPushButton*>(QtWidget(window->Button1))->isDefault());
    QVERIFY(QtWidget(window->Button1)->hasFocus());
    QStringList order;
    for (int i = 0; i < 16; ++i) {
      Press(form, Qt::Key_Tab);
      order << QString::fromStdString(Focused(window)->Name());
    }
    QCOMPARE(order.join(' '), QStringLiteral("Button2 Button3 Button4 Button5 Button6 Button7 Button9 Button10 "
                                             "Button11 Button12 Button13 Button14 Button15 Button16 Button1 Button2"));
    QVERIFY(!static_cast<QPushButton*>(QtWidget(window->Button1))->isDefault());
    QVERIFY(static_cast<QPushButton*>(QtWidget(window->Button2))->isDefault());
    Press(form, Qt::Key_Backtab, Qt::ShiftModifier);
    Press(form, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(Focused(window), window->Button16);
    Press(form, Qt::Key_Right);
    QCOMPARE(Focused(window), window->ToolBar1);
    Press(form, Qt::Key_Down);
    QCOMPARE(Focused(window), window->Button1);
    Press(form, Qt::Key_Up);
    QCOMPARE(Focused(window), window->ToolBar1);
    Press(form, Qt::Key_Left);
    QCOMPARE(Focused(window), window->Button16);
    Press(form, Qt::Key_Tab);
    QCOMPARE(Focused(window), window->Button1);
  }

  // Space and Enter press the focused tile like a click; a moved tile leaves the focus with the window.
  void spaceAndEnterPress() {
    Window window(true, 0, 0);  // row 1 reads "1 5 7 0"
    QVERIFY(QTest::qWaitForWindowActive(QtWidget(window.form.get())));
    TForm* form = window.form.get();
    for (int i = 0; i < 6; ++i) Press(form, Qt::Key_Tab);  // to Button7, cell 6
    QCOMPARE(Focused(window), window->Button7);
    Press(form, Qt::Key_Space);
    QCOMPARE(window.board(), QStringLiteral("4 6 2 8 / 1 5 0 7 / 9 10 11 3 / 13 14 15 12"));
    QCOMPARE(Focused(window), nullptr);
    QVERIFY(!QtWidget(window->Button7)->hasFocus());
    Press(form, Qt::Key_Tab);  // from the window: the first tile
    QCOMPARE(Focused(window), window->Button1);
    for (int i = 0; i < 5; ++i) Press(form, Qt::Key_Tab);
    QCOMPARE(Focused(window), window->Button6);
    Press(form, Qt::Key_Return);
    QCOMPARE(window.board(), QStringLiteral("4 6 2 8 / 1 0 5 7 / 9 10 11 3 / 13 14 15 12"));
    QCOMPARE(Focused(window), nullptr);
  }

  // A click gives the tile the focus; after it moves, no tile has the focus.
  void clickFocus() {
    Window window(true, 0, 0);
    QVERIFY(QTest::qWaitForWindowActive(QtWidget(window.form.get())));
    ClickOn(window.form.get(), window->Button3);  // cell 2: not next to the gap
    QCOMPARE(Focused(window), window->Button3);
    ClickOn(window.form.get(), window->Button12);  // cell 11: below the gap in cell 7
    QCOMPARE(window->EmptyCell, 11);
    QCOMPARE(Focused(window), nullptr);
  }

  // A designed position off the screen's top-left is raised to (0, 0).
  void negativePositionRaisedToZero() {
    Window window(false);
    window->SetBounds(-40, -7, 0, 0);
    window->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtWidget(window.form.get())));
    QCOMPARE(QtWidget(window.form.get())->frameGeometry().topLeft(), QPoint(0, 0));
    window->SetBounds(-40, 348, 0, 0);
    QTRY_COMPARE(QtWidget(window.form.get())->frameGeometry().topLeft(), QPoint(0, 348));
  }

  // "Exit" and the close box close the window at once.
  void exitAndCloseBox() {
    Window window;
    QtAction(window->Exit1)->trigger();
    QVERIFY(!QtWidget(window.form.get())->isVisible());
    Window again;
    NativeWindow(again.form.get())->close();
    QVERIFY(!QtWidget(again.form.get())->isVisible());
  }
};

ZV_TEST_MAIN(TestWindow)
#include "test_window.moc"
