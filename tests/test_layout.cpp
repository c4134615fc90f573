// Fitting the layout to the screen's pixel density: the font scales by ppi / 96, and if the text
// "0" is then not 13 pixels high, the client area, pictures and tiles scale by measured / 13.
#include "qt_fixture.h"
#include "backends/qt/qt_backend.h"

namespace {
int Scaled(int edge, int m) { return (2 * edge * m + 13) / 26; }  // nearest, for edges >= 0
}

class TestLayout : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { Screen->SetPixelsPerInchForTesting(0); }

  void fitting_data() {
    QTest::addColumn<int>("ppi");
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<int>("measured");
    QTest::addColumn<int>("tileFontHeight");
    QTest::newRow("96 ppi") << 96 << -11 << 13 << -33;
    QTest::newRow("120 ppi") << 120 << -14 << 16 << -42;
    QTest::newRow("144 ppi") << 144 << -17 << 19 << -50;
  }
  // Each edge is scaled and rounded, sizes follow from the edges; the strip keeps 25 pixels.
  void fitting() {
    QFETCH(int, ppi);
    QFETCH(int, fontHeight);
    QFETCH(int, measured);
    QFETCH(int, tileFontHeight);
    Screen->SetPixelsPerInchForTesting(ppi);
    Window window(true, 0, 0);
    QCOMPARE(window->Font().Height(), fontHeight);
    QCOMPARE(window->TextHeight("0"), measured);  // the window font's stand-in measures like the design's
    QCOMPARE(window->ClientWidth(), Scaled(416, measured));
    QCOMPARE(window->ClientHeight(), Scaled(440, measured));
    QCOMPARE(QtClient(window.form.get())->size(), QSize(Scaled(416, measured), Scaled(440, measured)));
    for (int c = 0; c < 16; ++c) {
      TButton* tile = window->Tiles[static_cast<std::size_t>(c)];
      const int left = 104 * (c % 4), top = 24 + 104 * (c / 4);
      const QRect expected(QPoint(Scaled(left, measured), Scaled(top, measured)),
                           QPoint(Scaled(left + 105, measured) - 1, Scaled(top + 105, measured) - 1));
      QCOMPARE(QRect(tile->Left(), tile->Top(), tile->Width(), tile->Height()), expected);
      QCOMPARE(QtWidget(tile)->geometry(), expected);
      QCOMPARE(tile->Font().Height(), tileFontHeight);
    }
    for (TImage* image : window->Pictures)
      QCOMPARE(QRect(image->Left(), image->Top(), image->Width(), image->Height()),
               QRect(QPoint(0, Scaled(24, measured)), QPoint(Scaled(417, measured) - 1, Scaled(441, measured) - 1)));
    QCOMPARE(QRect(window->ToolBar1->Left(), window->ToolBar1->Top(), window->ToolBar1->Width(), window->ToolBar1->Height()),
             QRect(0, 0, Scaled(416, measured), 25));
    // The position is not scaled.
    QCOMPARE(QtWidget(window.form.get())->frameGeometry().topLeft(), QPoint(211, 348));
  }

  // Fitted, the picture lies under the whole board, resampled once: the gap shows the picture
  // (not the face), the same scaled copy serves every painting, and at 96 ppi none is made.
  void scaledPicture_data() {
    QTest::addColumn<int>("ppi");
    QTest::addColumn<QSize>("view");  // from the scaled edges 0, 24, 417 and 441
    QTest::newRow("96 ppi") << 96 << QSize(417, 417);
    QTest::newRow("120 ppi") << 120 << QSize(513, 513);
    QTest::newRow("144 ppi") << 144 << QSize(609, 610);
  }
  void scaledPicture() {
    QFETCH(int, ppi);
    QFETCH(QSize, view);
    Screen->SetPixelsPerInchForTesting(ppi);
    Window window(true, 0, 0);  // Image1, the gap in cell 7
    QWidget* client = QtClient(window.form.get());
    const QImage shot = client->grab().toImage();
    const TRgbImage* painted = window->Image1->Painted();
    QVERIFY(painted);
    QCOMPARE(QSize(painted->Width, painted->Height), view);
    QCOMPARE(painted == window->Image1->Bitmap(), ppi == 96);
    const QColor face = client->palette().color(QPalette::Button);
    const QRect gap = QtWidget(window->Button8)->geometry().adjusted(2, 2, -2, -2);
    int faces = 0;
    for (int y = gap.top(); y <= gap.bottom(); y += 3)
      for (int x = gap.left(); x <= gap.right(); x += 3) faces += shot.pixelColor(x, y) == face;
    QCOMPARE(faces, 0);
    // The last column and row of the client area show the picture's own last pixels.
    const QPoint corner(client->width() - 1, client->height() - 1);
    const std::uint32_t expected = PixelRgb(*painted, corner.x() - window->Image1->Left(), corner.y() - window->Image1->Top());
    ClickOn(window.form.get(), window->Button12);  // cell 11 slides up: the gap moves to cell 11
    for (TButton* tile : window->Tiles) tile->Hide();
    const QImage won = client->grab().toImage();
    QCOMPARE(won.pixel(corner) & 0xFFFFFFu, expected);
    QCOMPARE(window->Image1->Painted(), painted);  // scaled once, not at every painting
  }

  // At 120 ppi, for one tile spelled out: Button16 from (312, 336, 105 x 105) to 16/13 of it.
  void oneTileAt120() {
    Screen->SetPixelsPerInchForTesting(120);
    Window window(false);
    QCOMPARE(window->Button16->BoundsRect(), (TRect{384, 414, 513, 543}));
    QCOMPARE(window->ClientWidth(), 512);
    QCOMPARE(window->ClientHeight(), 542);
  }
};

ZV_TEST_MAIN(TestLayout)
#include "test_layout.moc"
