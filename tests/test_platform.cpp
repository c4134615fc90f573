// The run-time library: number <-> text, code page 1251, rounding and the clock seam.
#include <QTest>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/controls.h"
#include "platform/runtime.h"

class TestPlatform : public QObject {
  Q_OBJECT
 private slots:
  // Numbers become plain decimal text and back; anything else is refused with EConvertError.
  void numberText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("0") << "0" << true << 0;
    QTest::newRow("15") << "15" << true << 15;
    QTest::newRow("negative") << "-7" << true << -7;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("caption") << "Button1" << false << 0;
    QTest::newRow("trailing") << "12x" << false << 0;
    QTest::newRow("plus minus") << "+-1" << false << 0;
    QTest::newRow("space") << " 1" << false << 0;
  }
  void numberText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
      QCOMPARE(StrToInt(text.toStdString()), value);
    } else {
      QVERIFY_THROWS_EXCEPTION(EConvertError, StrToInt(text.toStdString()));
    }
    for (int n : {0, 9, 10, 15, -15, 2147483647}) QCOMPARE(QString::fromStdString(IntToStr(n)), QString::number(n));
  }

  // Code page 1251 bytes come out as the same Cyrillic characters.
  void cyrillic() {
    QCOMPARE(QString::fromStdString(Cp1251ToUtf8("\xC0\xE1\xFF \xA8\xB8 \xB9 abc")), QStringLiteral(u"Абя Ёё № abc"));
    QCOMPARE(Cp1251ToUnicode(0x88), char32_t{0x20AC});
    QCOMPARE(Cp1251ToUnicode(0x98), char32_t{0xFFFD});
  }

  // MulDiv rounds to the nearest, halves away from zero.
  void mulDiv() {
    QCOMPARE(MulDiv(-11, 120, 96), -14);
    QCOMPARE(MulDiv(-11, 144, 96), -17);
    QCOMPARE(MulDiv(25, 96, 72), 33);
    QCOMPARE(MulDiv(25, 120, 72), 42);
    QCOMPARE(MulDiv(1, 1, 2), 1);
    QCOMPARE(MulDiv(-1, 1, 2), -1);
    QCOMPARE(MulDiv(3, 1, 4), 1);
  }

  // Randomize seeds the generator from the set clock's time of day in milliseconds.
  void randomizeUsesTimeOfDay() {
    TSystemTime noon{};
    noon.wHour = 12, noon.wMinute = 34, noon.wSecond = 56, noon.wMilliseconds = 789;
    SetClockForTesting({[noon] { return noon; }, [] { return 4242u; }});
    Randomize();
    QCOMPARE(RandomState().Seed, ((12u * 60 + 34) * 60 + 56) * 1000 + 789);
    QCOMPARE(GetTickCount(), 4242u);
    TRandom copy = RandomState();
    QCOMPARE(Random(1000), copy.Next(1000));
    SetClockForTesting({});
    TSystemTime now{};
    GetSystemTime(now);
    QVERIFY(now.wYear >= 2024 && now.wHour < 24 && now.wMilliseconds < 1000);
  }
};

QTEST_APPLESS_MAIN(TestPlatform)
#include "test_platform.moc"
