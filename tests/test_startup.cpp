// The Qt back end's start-up threads: fontconfig starts on a thread of its own while Qt starts its
// window system, and that thread has done its work and ended when Initialize returns; then a
// thread adds the window font's stand-in to Qt's font database while the main thread asks for the
// window font, and the two really meet there (ThreadSanitizer checks the meeting: make tsan).
#include <QApplication>
#include <QFont>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "backends/qt/qt_backend.h"
#include "toolkit/forms.h"

namespace {
std::atomic<pid_t> startupThread{0};
std::atomic<bool> startupDone{false};
}  // namespace

// fontconfig's start, as the back end looks it up by name: this program's own comes first. The
// first call on a thread other than the main one is the start-up thread's; it takes longer here
// than Qt takes to start (as on a desktop with many fonts), so that a thread left running past
// Initialize is still running when Initialize returns.
extern "C" int FcInit() {
  static const auto fontconfig = reinterpret_cast<int (*)()>(dlsym(RTLD_NEXT, "FcInit"));
  pid_t expected = 0;
  const bool first = gettid() != getpid() && startupThread.compare_exchange_strong(expected, gettid());
  if (first) std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const int result = fontconfig ? fontconfig() : 0;
  if (first) startupDone = true;
  return result;
}

namespace {
std::atomic<int> standInQueries{0};
std::atomic<bool> standInAdding{false};
std::atomic<bool> standInAdded{false};
}  // namespace

// fontconfig's reading of a face from memory, which Qt's font database calls (through the
// dynamic linker, so this program's own comes first) as it adds the stand-in. The thread that
// fills the database gets there first; it takes its time there, so that the main thread, asking
// for the window font meanwhile, comes to the stand-in while it is still being added.
extern "C" void* FcFreeTypeQueryFace(const void* face, const unsigned char* file, unsigned int id, void* blanks) {
  using Query = void* (*)(const void*, const unsigned char*, unsigned int, void*);
  static const auto fontconfig = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "FcFreeTypeQueryFace"));
  const bool first = ++standInQueries == 1 && gettid() != getpid();
  if (first) standInAdding = true, std::this_thread::sleep_for(std::chrono::milliseconds(300));
  void* const result = fontconfig ? fontconfig(face, file, id, blanks) : nullptr;
  if (first) standInAdded = true;
  return result;
}

namespace {
int failures = 0;
void Check(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "test_startup: failed: %s\n", what.c_str()), ++failures;
}
bool TaskExists(pid_t tid) { return std::filesystem::exists("/proc/self/task/" + std::to_string(tid)); }
}  // namespace

int main() {
  Application->Initialize();
  const pid_t thread = startupThread;
  const bool done = startupDone;
  // A joined thread leaves the kernel's task list a moment after the join returns.
  bool gone = thread && !TaskExists(thread);
  for (int i = 0; thread && !gone && i < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10)), gone = !TaskExists(thread);
  Check(thread != 0, "no thread but the main one started fontconfig (FcInit) during Initialize");
  Check(done, "Initialize returned while the start-up thread was still starting fontconfig (thread " +
                  std::to_string(thread) + ")");
  Check(gone, "the start-up thread (" + std::to_string(thread) + ") still runs a second after Initialize returned");
  Check(qApp != nullptr, "Initialize started no application");

  // The window font while the font database's thread is adding its stand-in: the main thread must
  // wait for the stand-in, which is added once, and take it.
  for (int i = 0; !standInAdding && i < 500; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Check(standInAdding, "no thread but the main one added the window font's stand-in after Initialize");
  const bool meeting = standInAdding && !standInAdded;
  const QString family = ToQFont(TFont()).family();
  Check(meeting, "the main thread asked for the window font only after the stand-in was added: the threads did not meet");
  Check(standInAdded, "the window font came back before its stand-in was added");
  Check(standInQueries == 1, "the stand-in was read " + std::to_string(standInQueries) + " times, not once");
  Check(family == QStringLiteral("Liberation Sans"), "the window font is " + family.toStdString() + ", not the stand-in");
  Application->Finalize();
  std::printf(failures ? "%d checks failed\n" : "the start-up threads were done in time and met the main thread as they should\n", failures);
  return failures ? 1 : 0;
}
