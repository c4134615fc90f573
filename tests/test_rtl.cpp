// The run-time library: rounding, number <-> text, code page 1251, the clocks and their seam.
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <iconv.h>

#include "cases.h"
#include "runtime/arithmetic.h"
#include "runtime/clock.h"
#include "runtime/codepage.h"
#include "runtime/number_text.h"
#include "runtime/random.h"

class TestRtl : public QObject {
  Q_OBJECT
 private slots:
  // A test that fails while it has set the clock leaves through its first failed check: the real
  // clock comes back here, not in the next test.
  void cleanup() { SetClockForTesting({}); }

  // Scaling rounds to the nearest, halves away from zero, whatever the signs.
  void rounding() {
    for (const cases::Rounding& r : cases::kRoundings) QCOMPARE(MulDivRound(r.a, r.b, r.c), r.expected);
  }

  // Numbers become plain decimal text and back; anything else is refused with EConvertError.
  void numberText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    for (const cases::NumberText& number : cases::kNumberTexts)
      QTest::newRow(number.name) << QString(number.text) << number.valid << number.value;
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
  }

  // Numbers become plain decimal text: no separators, no plus sign, whatever the locale.
  void intToStr() {
    for (int n : {0, 9, 10, 15, -15, 2147483647, -2147483647 - 1})
      QCOMPARE(QString::fromStdString(IntToStr(n)), QString::number(n));
  }

  // All 256 bytes of code page 1251 give the characters that the C library's own converter gives
  // (iconv's CP1251); its one unassigned byte, 0x98, gives U+FFFD.
  void codePageTable() {
    iconv_t converter = iconv_open("UTF-32LE", "CP1251");
    QVERIFY(converter != reinterpret_cast<iconv_t>(-1));
    for (int byte = 0; byte < 256; ++byte) {
      char in = static_cast<char>(byte);
      char32_t out = 0;
      char* from = &in;
      char* to = reinterpret_cast<char*>(&out);
      std::size_t left = 1, room = sizeof out;
      const bool assigned = iconv(converter, &from, &left, &to, &room) != static_cast<std::size_t>(-1);
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      QVERIFY2(Cp1251ToUnicode(static_cast<unsigned char>(byte)) == (assigned ? out : char32_t{0xFFFD}),
               qPrintable(QStringLiteral("byte 0x%1").arg(byte, 2, 16, QChar('0'))));
    }
    iconv_close(converter);
    QCOMPARE(QString::fromStdString(Cp1251ToUtf8("\xC0\xE1\xFF \xA8\xB8 \xB9 abc")), QStringLiteral(u"Абя Ёё № abc"));
  }

  // Randomize seeds the generator from the set clock's time of day in milliseconds.
  void randomizeUsesTimeOfDay() {
    TSystemTime noon{};
    noon.wHour = 12, noon.wMinute = 34, noon.wSecond = 56, noon.wMilliseconds = 789;
    SetClockForTesting({[noon] { return noon; }, [] { return 4242u; }});
    Randomize();
    QCOMPARE(RandomState().Seed, ((12u * 60 + 34) * 60 + 56) * 1000 + 789);
    QCOMPARE(TickCount(), 4242u);
    TRandom copy = RandomState();
    QCOMPARE(Random(1000), copy.Next(1000));
    SetClockForTesting({});
  }

  // The real clock is UTC whatever the zone: it matches the C library's UTC reading, and Randomize
  // seeds from it, also in a zone 5 h 45 min east of UTC and one 10 h west.
  void realClockIsUtc_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("UTC+5:45") << QByteArray("XYZ-5:45");
    QTest::newRow("UTC-10") << QByteArray("HST10");
  }
  void realClockIsUtc() {
    // The C library's UTC time of day in milliseconds.
    const auto msOfDayUtc = [] {
      std::timespec ts{};
      std::timespec_get(&ts, TIME_UTC);
      return static_cast<long long>(ts.tv_sec % 86400) * 1000 + ts.tv_nsec / 1000000;
    };
    QFETCH(QByteArray, zone);
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    TSystemTime now{};
    const long long before = msOfDayUtc();
    SystemTimeUtc(now);
    const long long after = msOfDayUtc();
    Randomize();
    const std::uint32_t seed = RandomState().Seed;
    const std::time_t t = std::time(nullptr);
    if (saved.isNull()) qunsetenv("TZ"); else qputenv("TZ", saved);
    tzset();
    std::tm utc{};
    gmtime_r(&t, &utc);
    const int clock = (now.wHour * 60 + now.wMinute) * 60 + now.wSecond;
    const int library = (utc.tm_hour * 60 + utc.tm_min) * 60 + utc.tm_sec;
    const auto apart = [](int a, int b) { const int d = std::abs(a - b); return std::min(d, 86400 - d); };
    // To the millisecond, the reading lies between the C library's readings before and after it.
    const long long read = clock * 1000LL + now.wMilliseconds;
    QVERIFY2(before <= after ? before <= read && read <= after : read >= before || read <= after,
             qPrintable(QStringLiteral("%1 ms, read between %2 ms and %3 ms").arg(read).arg(before).arg(after)));
    QCOMPARE(int(now.wYear), utc.tm_year + 1900);
    QVERIFY(apart(static_cast<int>(seed / 1000), library) <= 2);
  }
};

QTEST_APPLESS_MAIN(TestRtl)
#include "test_rtl.moc"
