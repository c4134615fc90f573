// A Qt Test program whose cases pass, skip or fail as ZV_FIXTURE says, for test_counted.py.
#include <QObject>
#include <QTest>

// Not a test of the program: test_counted.py runs it under counted.py and CTest and checks that a
// skipped case is counted as skipped, a suite that skipped everything fails, and a failure fails.
// So its skips are what it is for, and `skips` checks nothing when it runs: it is the case that
// passes or skips as told.
class Fixture : public QObject {
  Q_OBJECT

  // Whether ZV_FIXTURE (words joined by commas) holds `word`.
  static bool Told(const char* word) { return qEnvironmentVariable("ZV_FIXTURE").split(',').contains(word); }

 private slots:
  void runs() {
    if (Told("skip-all")) QSKIP("told to skip every case");  // the suite that skips all, which must fail
    QVERIFY2(!Told("fail"), "told to fail");
  }
  // Asserts nothing on purpose: it is the case whose skip test_counted.py expects CTest to count.
  void skips() {
    if (Told("skip") || Told("skip-all")) QSKIP("told to skip this case");
  }
};

QTEST_APPLESS_MAIN(Fixture)
#include "counted_fixture.moc"
