// A Qt Test program whose cases pass, skip, fail or die as ZV_FIXTURE says, for test_counted.py.
#include <QObject>
#include <QTest>
#include <csignal>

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
  // Ends the program after the cases before it have passed: a crash (SIGSEGV, which Qt Test's
  // handler reports), or a death no handler sees (SIGKILL, as from the kernel's out-of-memory
  // killer or a watchdog), after which the program says nothing more.
  void dies() {
    if (Told("skip-all")) QSKIP("told to skip every case");
    if (Told("crash")) std::raise(SIGSEGV);
    if (Told("killed")) std::raise(SIGKILL);
  }
};

QTEST_APPLESS_MAIN(Fixture)
#include "counted_fixture.moc"
