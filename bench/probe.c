/* Watches programs from outside, on the X server: start-up to the first painted frame, a click to
 * the repainted frame, and a click to a new window mapped. Times are CLOCK_MONOTONIC milliseconds.
 *
 *   probe start CMD [ARG...]     prints "STARTUP_MS PID WINDOW" once the first frame is painted
 *   probe clicks WINDOW N X1 Y1 X2 Y2
 *                                N clicks, alternately at the two screen points; prints each
 *                                release-to-repaint time
 *   probe map X Y                one click; prints the time from its release to a new window mapped
 */
#include <fcntl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static Display* dpy;
static int damage_event, damage_error;

/* Waits for the next event, at most `timeout_ms`; returns 0 on time-out. */
static int next_event(XEvent* ev, double timeout_ms) {
  const double end = now_ms() + timeout_ms;
  while (!XPending(dpy)) {
    const double left = end - now_ms();
    if (left <= 0) return 0;
    struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, (int)left + 1);
  }
  XNextEvent(dpy, ev);
  return 1;
}

static void drain_damage(Damage damage, double quiet_ms) {
  XEvent ev;
  XDamageSubtract(dpy, damage, None, None);
  while (next_event(&ev, quiet_ms))
    if (ev.type == damage_event + XDamageNotify) XDamageSubtract(dpy, damage, None, None);
}

static int start(char** argv) {
  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);
  const double t0 = now_ms();
  const pid_t pid = fork();
  if (pid == 0) {
    /* The program's output must not hold the probe's own stdout open. */
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
    execvp(argv[0], argv);
    perror(argv[0]);
    _exit(127);
  }
  const int trace = getenv("PROBE_TRACE") != NULL; /* the whole timeline on stderr */
  enum { kMax = 64 };
  Window windows[kMax];
  int mapped[kMax], count = 0;
  XEvent ev;
  while (next_event(&ev, 60000)) {
    if (trace && (ev.type == CreateNotify || ev.type == MapNotify || ev.type == damage_event + XDamageNotify))
      fprintf(stderr, "%8.3f %s 0x%lx\n", now_ms() - t0,
              ev.type == CreateNotify ? "create" : ev.type == MapNotify ? "map" : "damage",
              ev.type == CreateNotify ? ev.xcreatewindow.window
              : ev.type == MapNotify  ? ev.xmap.window
                                      : ((const XDamageNotifyEvent*)&ev)->drawable);
    if (ev.type == CreateNotify && !ev.xcreatewindow.override_redirect && count < kMax &&
        ev.xcreatewindow.width >= 100 && ev.xcreatewindow.height >= 100) {
      windows[count] = ev.xcreatewindow.window;
      mapped[count++] = 0;
      XSelectInput(dpy, ev.xcreatewindow.window, StructureNotifyMask);
      XDamageCreate(dpy, ev.xcreatewindow.window, XDamageReportNonEmpty);
    } else if (ev.type == MapNotify) {
      /* Only the program's own windows count: the window manager's frames (which it paints at
       * once) carry no WM_CLASS, every client's top-level does. */
      XClassHint hint;
      for (int i = 0; i < count; ++i)
        if (windows[i] == ev.xmap.window && XGetClassHint(dpy, ev.xmap.window, &hint)) {
          XFree(hint.res_name);
          XFree(hint.res_class);
          mapped[i] = 1;
        }
    } else if (ev.type == damage_event + XDamageNotify) {
      const XDamageNotifyEvent* d = (const XDamageNotifyEvent*)&ev;
      for (int i = 0; i < count; ++i)
        if (windows[i] == d->drawable && mapped[i]) {
          printf("%.3f %d 0x%lx\n", now_ms() - t0, (int)pid, (unsigned long)d->drawable);
          return 0;
        }
      XDamageSubtract(dpy, d->damage, None, None);
    }
  }
  fprintf(stderr, "probe: no frame within 60 s\n");
  kill(pid, SIGTERM); /* nothing of a failed start left running */
  waitpid(pid, NULL, 0);
  return 1;
}

static void click_at(int x, int y, Damage damage, double* release_to_frame) {
  XEvent ev;
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XFlush(dpy);
  if (damage) drain_damage(damage, 40);  /* the pressed look */
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
  const double t0 = now_ms();
  if (!damage) return;
  *release_to_frame = -1;
  while (next_event(&ev, 1000))
    if (ev.type == damage_event + XDamageNotify) {
      *release_to_frame = now_ms() - t0;
      break;
    }
  drain_damage(damage, 40);
}

static int clicks(Window window, int n, int x1, int y1, int x2, int y2) {
  Damage damage = XDamageCreate(dpy, window, XDamageReportNonEmpty);
  XSync(dpy, False);
  drain_damage(damage, 100);
  for (int i = 0; i < n; ++i) {
    double ms = -1;
    click_at(i % 2 ? x2 : x1, i % 2 ? y2 : y1, damage, &ms);
    printf("%.3f\n", ms);
  }
  return 0;
}

static int map_after_click(int x, int y) {
  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);
  XEvent ev;
  while (next_event(&ev, 20)) {
  }
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XSync(dpy, False);
  usleep(30000);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
  const double t0 = now_ms();
  while (next_event(&ev, 5000))
    if (ev.type == MapNotify && !ev.xmap.override_redirect) {
      printf("%.3f\n", now_ms() - t0);
      return 0;
    }
  fprintf(stderr, "probe: no window mapped\n");
  return 1;
}

int main(int argc, char** argv) {
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "probe: cannot open the display\n");
    return 2;
  }
  if (!XDamageQueryExtension(dpy, &damage_event, &damage_error)) {
    fprintf(stderr, "probe: the X server has no DAMAGE extension\n");
    return 2;
  }
  setvbuf(stdout, NULL, _IOLBF, 0);
  if (argc >= 3 && !strcmp(argv[1], "start")) return start(argv + 2);
  if (argc == 8 && !strcmp(argv[1], "clicks"))
    return clicks(strtoul(argv[2], NULL, 0), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atoi(argv[7]));
  if (argc == 4 && !strcmp(argv[1], "map")) return map_after_click(atoi(argv[2]), atoi(argv[3]));
  fprintf(stderr, "usage: probe start CMD... | clicks WINDOW N X1 Y1 X2 Y2 | map X Y\n");
  return 2;
}
