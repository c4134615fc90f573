// A Qt Test program whose cases pass, skip or fail as ZV_FIXTURE says, for test_counted.py.
#include <QObject>
#include <QTest>

class Fixture : public QObject {
  Q_OBJECT

  // Whether ZV_FIXTURE (words joined by commas) holds `word`.
  static bool Told(const char* word) { return qEnvironmentVariable("ZV_FIXTURE").split(',').contains(word); }

 private slots:
  void runs() {
    if (Told("skip-all")) QSKIP("told to skip every case");
    QVERIFY2(!Told("fail"), "told to fail");
  }
  void skips() {
    if (Told("skip") || Told("skip-all")) QSKIP("told to skip this case");
  }
};

QTEST_APPLESS_MAIN(Fixture)
#include "counted_fixture.moc"
