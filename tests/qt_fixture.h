// Shared helpers of the tests on the Qt back end: the program's own start-up for Qt Test, a main window on a set clock,
// the board read off the tiles, and a watch that answers modal dialogs.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <source_location>

#include "app/form1.h"
#include "toolkit/forms.h"
#include "toolkit/menus.h"
#include "backends/qt/qt_backend.h"
#include "runtime/clock.h"

// Starts Qt the way the program does, then runs the test object.
#define ZV_TEST_MAIN(TestObject)                         \
  int main(int argc, char** argv) {                      \
    Application->Initialize();                           \
    Application->SetTitle("Zorvanka");                   \
    int failed = 0;                                      \
    {                                                    \
      TestObject test;                                   \
      failed = QTest::qExec(&test, argc, argv);          \
    }                                                    \
    Application->Finalize();                             \
    return failed;                                       \
  }

// The widgets behind the toolkit's objects, as Qt shows them.
inline QWidget* QtWidget(const TWinControl* control) { return QtPeer(control->Peer())->Widget(); }
// A form's client area, below its menu bar.
inline QWidget* QtClient(const TForm* form) { return static_cast<QMainWindow*>(QtWidget(form))->centralWidget(); }
// The entry captioned `caption` among `actions` or in their submenus, or null.
inline QAction* FindAction(const QList<QAction*>& actions, const QString& caption) {
  for (QAction* action : actions) {
    if (action->text() == caption) return action;
    if (QAction* inner = action->menu() ? FindAction(action->menu()->actions(), caption) : nullptr) return inner;
  }
  return nullptr;
}
// The menu entry captioned as `item` is, found in its form's menu bar as a player finds it.
inline QAction* QtAction(const TMenuItem* item) {
  const auto* form = dynamic_cast<const TForm*>(item->Owner());
  return form ? FindAction(static_cast<QMainWindow*>(QtWidget(form))->menuBar()->actions(),
                           QString::fromStdString(item->Caption()))
              : nullptr;
}

// The time `msOfDay` milliseconds after midnight UTC (0 <= msOfDay < 86,400,000), on a fixed day.
inline TSystemTime TimeOfDay(std::uint32_t msOfDay) {
  TSystemTime time{};
  time.wYear = 2026, time.wMonth = 12, time.wDay = 24;
  time.wHour = static_cast<std::uint16_t>(msOfDay / 3600000);
  time.wMinute = static_cast<std::uint16_t>(msOfDay / 60000 % 60);
  time.wSecond = static_cast<std::uint16_t>(msOfDay / 1000 % 60);
  time.wMilliseconds = static_cast<std::uint16_t>(msOfDay % 1000);
  return time;
}

// A clock reading `msOfDay` milliseconds after midnight UTC, with tick count `tick`; `ticks`
// (if given) counts the readings of the tick count, which a deal reads once.
inline void SetClock(std::uint32_t msOfDay, std::uint32_t tick, int* ticks = nullptr) {
  SetClockForTesting({[time = TimeOfDay(msOfDay)] { return time; }, [tick, ticks] {
                        if (ticks) ++*ticks;
                        return tick;
                      }});
}

// The main window, created and fitted as the program does, optionally shown (which deals).
struct Window {
  explicit Window(bool show = true, std::uint32_t msOfDay = 0, std::uint32_t tick = 0) {
    SetClock(msOfDay, tick);
    form = std::make_unique<TForm1>(nullptr);
    form->ScaleToScreen(Screen->PixelsPerInch());
    if (show) {
      form->Show();
      QVERIFY(QTest::qWaitForWindowExposed(QtWidget(form.get())));
    }
  }
  ~Window() { SetClockForTesting({}); }
  TForm1* operator->() const { return form.get(); }

  // The captions row by row, e.g. "4 6 2 8 / 1 5 7 0 / ...".
  QString board() const {
    QStringList rows;
    for (int r = 0; r < 4; ++r) {
      QStringList cells;
      for (int c = 0; c < 4; ++c) cells << QString::fromStdString(form->Tiles[static_cast<std::size_t>(r * 4 + c)]->Caption());
      rows << cells.join(' ');
    }
    return rows.join(QStringLiteral(" / "));
  }
  // Puts `captions` (16 numbers, 0 = gap) on the tiles as a deal would leave them.
  void setBoard(const std::array<int, 16>& captions) {
    for (int c = 0; c < 16; ++c) {
      TButton* tile = form->Tiles[static_cast<std::size_t>(c)];
      tile->SetCaption(std::to_string(captions[static_cast<std::size_t>(c)]));
      tile->SetVisible(captions[static_cast<std::size_t>(c)] != 0);
      if (captions[static_cast<std::size_t>(c)] == 0) form->EmptyCell = c;
    }
  }
  int hiddenTiles() const {
    int n = 0;
    for (TButton* tile : form->Tiles) n += tile->Visible() ? 0 : 1;
    return n;
  }

  std::unique_ptr<TForm1> form;
};

// The first dialog that shows, modal or not (a dialog that is not modal is a fault to see, not to
// wait for).
inline QDialog* OpenDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

// Answers the next modal dialog from inside its event loop, for as long as the watch lives (a
// test's locals that `answer` refers to outlive it). A dialog that never opens fails the test
// when the watch ends; so does a dialog that is not modal, at once, and one still open a moment
// after the answer. Whatever dialog nobody answers is closed, so that the test goes on instead of
// waiting in the dialog's loop.
class DialogWatch {
 public:
  enum Expect { Opens, NeverOpens };
  explicit DialogWatch(std::function<void(QDialog*)> answer, Expect expect = Opens,
                       std::source_location where = std::source_location::current())
      : answer_(std::move(answer)), expect_(expect), where_(where) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  ~DialogWatch() {
    timer_.stop();
    // A dialog still open now has no loop of its own running (or the code under test would not
    // have come back here): nobody will answer it.
    if (QDialog* left = OpenDialog()) {
      opened_ = true;
      Fail(left->isModal() ? "a dialog was left open" : "the dialog is not modal");
      left->reject();
    }
    if (QTest::currentTestFailed()) return;
    if (expect_ == Opens && !opened_) Fail("the dialog never opened");
    if (expect_ == NeverOpens && opened_) Fail("a dialog opened");
  }
  DialogWatch(const DialogWatch&) = delete;
  DialogWatch& operator=(const DialogWatch&) = delete;
  bool Opened() const { return opened_; }

 private:
  static constexpr int kAnswerMs = 2000;  // a loaded machine still closes a dialog well within this

  void Fail(const char* what) const {
    if (!QTest::currentTestFailed()) QTest::qFail(what, where_.file_name(), static_cast<int>(where_.line()));
  }

  void Poll() {
    QDialog* dialog = OpenDialog();
    if (!dialog) return;
    timer_.stop();
    opened_ = true;
    if (expect_ == NeverOpens) {
      dialog->reject();
      return;
    }
    // The window behind would take input meanwhile; the test's answer is not given to it.
    if (!dialog->isModal()) {
      Fail("the dialog is not modal");
      dialog->reject();
      return;
    }
    QPointer<QDialog> asked = dialog;
    QTimer::singleShot(kAnswerMs, &guard_, [this, asked] {
      if (!asked || !asked->isVisible()) return;
      Fail("the dialog was still open after the answer");
      asked->reject();
    });
    answer_(dialog);
  }

  std::function<void(QDialog*)> answer_;
  Expect expect_;
  std::source_location where_;
  bool opened_ = false;
  QTimer timer_;
  QObject guard_;  // ends the pending check with the watch
};

inline QPushButton* DialogButton(QDialog* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

// The colour at (x, y) of a decoded picture as 0xRRGGBB; 0 <= x < Width, 0 <= y < Height.
inline std::uint32_t PixelRgb(const TRgbImage& image, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) + static_cast<std::size_t>(x)) *
                         static_cast<std::size_t>(image.BytesPerPixel());
  if (image.Layout == TPixelLayout::Rgb24)
    return std::uint32_t{image.Pixels[at]} << 16 | std::uint32_t{image.Pixels[at + 1]} << 8 | image.Pixels[at + 2];
  std::uint32_t word;
  std::memcpy(&word, &image.Pixels[at], sizeof word);
  return word & 0xFFFFFFu;
}

// The solved order: 1 .. 15 and the gap last.
constexpr std::array<int, 16> kSolved = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};

// Input as the window system delivers it to the main window (so modality and focus apply).
inline QWindow* NativeWindow(TForm* form) { return QtWidget(form)->windowHandle(); }
inline void ClickOn(TForm* form, QWidget* target, QPoint at = {-1, -1}) {
  if (at == QPoint(-1, -1)) at = target->rect().center();
  QTest::mouseClick(NativeWindow(form), Qt::LeftButton, Qt::NoModifier, target->mapTo(target->window(), at));
}
inline void ClickOn(TForm* form, TWinControl* control) { ClickOn(form, QtWidget(control)); }
inline void Press(TForm* form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(NativeWindow(form), key, modifiers);
}
