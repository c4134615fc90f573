// The Qt back end's start-up thread: fontconfig starts on a thread of its own while Qt starts its
// window system, and that thread has done its work and ended when Initialize returns.
#include <QApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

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
  Application->Finalize();
  std::printf(failures ? "%d checks failed\n" : "the start-up thread was done when Initialize returned\n", failures);
  return failures ? 1 : 0;
}
