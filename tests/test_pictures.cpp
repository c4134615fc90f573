// The seven pictures the program carries, and how damaged picture data is handled.
#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryFile>
#include <QTest>
#include <unistd.h>

#include "qt_fixture.h"
#include "toolkit/jpeg.h"
#include "resources/resources.h"

namespace {
const std::span<const unsigned char> kPictures[] = {resources::Picture1, resources::Picture2, resources::Picture3,
                                                    resources::Picture4, resources::Picture5, resources::Picture6,
                                                    resources::Picture7};

// Collects what the code under test writes on stderr.
class StderrCapture {
 public:
  StderrCapture() {
    file_.open();
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(file_.handle(), 2);
  }
  QString finish() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    file_.seek(0);
    return QString::fromUtf8(file_.readAll());
  }

 private:
  QTemporaryFile file_;
  int saved_ = -1;
};
}  // namespace

class TestPictures : public QObject {
  Q_OBJECT
 private slots:
  // Each picture is progressive 8-bit JPEG, 417 x 417, three components sampled 1 x 1, and decodes.
  // The decoded pixels are exactly those of `djpeg -dct int` (the accurate integer IDCT): the
  // SHA-256 of its RGB output.
  void embeddedPictures_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("digest");
    const char* const digests[] = {
        "afadf4eed82819cc7d25a320beeb5dc0dfe6f2237a6bf07192ad431a5689fd34",
        "b441f6dd6ccdca95fe0c9990fde6cda341fa90f4b1be3e31c3ce27abef423f28",
        "cfc6caefee7ef81109e6beb993ac4f3057794b95afcf1159ac774a9c97b4ac3a",
        "86de55a3050a8062beb4eca39190ef00693debeba2765086096b737357380cd1",
        "d73c2031ccb5531a5380da5022ccc7469e42637e35688e57400b74e990daa9d4",
        "c69300b034f6ad35cf10107e12411de4365a01fa3f88f823e65211e4eae81176",
        "e1d36e74b438e9ab4bca551f54f7894cc1f9368a4f9e6109a85d2a15ad5a58c2"};
    for (int i = 0; i < 7; ++i) QTest::addRow("Picture%d", i + 1) << i << QByteArray(digests[i]);
  }
  void embeddedPictures() {
    QFETCH(int, index);
    QFETCH(QByteArray, digest);
    const auto data = kPictures[index];
    TJpegInfo info;
    std::string error;
    QVERIFY2(ReadJpegInfo(data, info, error), error.c_str());
    QVERIFY(info.Progressive);
    QCOMPARE(info.Width, 417);
    QCOMPARE(info.Height, 417);
    QCOMPARE(info.Components, 3);
    QCOMPARE(info.BitsPerSample, 8);
    QVERIFY(info.FullChroma);

    TRgbImage image;
    QVERIFY2(DecodeJpeg(data, image, error), error.c_str());
    QCOMPARE(image.Width, 417);
    QCOMPARE(image.Height, 417);
    QCOMPARE(image.Pixels.size(), std::size_t{417 * 417 * 3});
    const QByteArray pixels(reinterpret_cast<const char*>(image.Pixels.data()), static_cast<qsizetype>(image.Pixels.size()));
    QCOMPARE(QCryptographicHash::hash(pixels, QCryptographicHash::Sha256).toHex(), digest);
    // A colour photograph: the channels differ somewhere (not a grey fill).
    long long chroma = 0;
    for (std::size_t p = 0; p < image.Pixels.size(); p += 3)
      chroma += std::abs(image.Pixels[p] - image.Pixels[p + 1]) + std::abs(image.Pixels[p + 1] - image.Pixels[p + 2]);
    QVERIFY(chroma / (417 * 417) > 4);

    // The screen's layout holds the same colours.
    TRgbImage screen;
    QVERIFY2(DecodeJpeg(data, screen, error, TPixelLayout::Xrgb32), error.c_str());
    QCOMPARE(screen.Pixels.size(), std::size_t{417 * 417 * 4});
    for (int y = 0; y < 417; y += 13)
      for (int x = 0; x < 417; x += 11) QCOMPARE(PixelRgb(screen, x, y), PixelRgb(image, x, y));
    QCOMPARE(static_cast<unsigned char>(screen.Pixels[3]), static_cast<unsigned char>(0xFF));
  }

  // Truncated, garbled or empty data fails with a reason; libjpeg's grey patching is not accepted.
  void damagedDataFails_data() {
    QTest::addColumn<QByteArray>("data");
    const auto whole = QByteArray(reinterpret_cast<const char*>(resources::Picture3.data()),
                                  static_cast<qsizetype>(resources::Picture3.size()));
    QTest::newRow("cut in half") << whole.left(whole.size() / 2);
    QTest::newRow("header only") << whole.left(600);
    QTest::newRow("last bytes lost") << whole.left(whole.size() - 3);
    QTest::newRow("not a JPEG") << QByteArray("GIF89a, surely not a JPEG");
    QTest::newRow("empty") << QByteArray();
    QByteArray garbled = whole;
    for (qsizetype i = 2000; i < 2400; ++i) garbled[i] = static_cast<char>(0xFF);
    QTest::newRow("garbled scan") << garbled;
  }
  void damagedDataFails() {
    QFETCH(QByteArray, data);
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(data.constData()),
                                               static_cast<std::size_t>(data.size()));
    TRgbImage image;
    std::string error;
    QVERIFY(!DecodeJpeg(bytes, image, error));
    QVERIFY(!error.empty());
    QVERIFY(error.find('\n') == std::string::npos);
    QCOMPARE(image.Pixels.size(), std::size_t{0});
  }

  // A picture view with damaged data paints nothing, says why once on stderr, and the window lives on.
  void damagedPictureInTheWindow() {
    Window window(true, 0, 0);  // tick 0 shows Image1
    const QByteArray cut = QByteArray(reinterpret_cast<const char*>(resources::Picture1.data()),
                                      static_cast<qsizetype>(resources::Picture1.size() / 2));
    window->Image1->SetPicture({reinterpret_cast<const unsigned char*>(cut.constData()), static_cast<std::size_t>(cut.size())});
    StderrCapture capture;
    const QImage first = QtWidget(window.form.get())->grab().toImage();
    const QImage second = QtWidget(window.form.get())->grab().toImage();
    const QString said = capture.finish();
    QCOMPARE(said.count('\n'), 1);
    QVERIFY2(said.startsWith("zorvanka: picture Image1 cannot be shown"), qPrintable(said));
    QVERIFY(window->Image1->Bitmap() == nullptr);
    // The gap (cell 7 at midnight) shows the window's plain colour, not a grey picture.
    const QPoint gap = QtWidget(window->Button8)->mapTo(QtWidget(window.form.get()), QPoint(50, 50));
    QCOMPARE(first.pixelColor(gap), QtWidget(window.form.get())->palette().color(QPalette::Button));
    QCOMPARE(first, second);
  }
};

ZV_TEST_MAIN(TestPictures)
#include "test_pictures.moc"
