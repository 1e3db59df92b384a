// window_bench: how long the chat window takes to show a long reply with the
// voice off, and how often it paints the transcript meanwhile. The engine
// types a learned sentence of about 4300 characters and yields after each.
//   window_bench [REPETITIONS]   (QT_QPA_PLATFORM, or DISPLAY, picks the screen)
#include <QElapsedTimer>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gui/appearance.h"
#include "gui_fixture.h"

using namespace ilvea;
using namespace ilvea::testing;

namespace {

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  installFontSubstitutes();
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string sentence = longSentence();
  GuiFixture gui(sentence + " . \r\n");
  if (!gui.start()) {
    std::fprintf(stderr, "window_bench: the window did not start\n");
    return 1;
  }
  gui.text2()->setFocus();
  PaintCounter paints(gui.text1()->viewport());
  std::vector<double> shown;
  std::vector<int> painted;
  for (int i = 0; i < repetitions; ++i) {
    gui.entry("f2")->trigger();  // each reply into an empty transcript
    QCoreApplication::processEvents();
    paints.count = 0;
    QElapsedTimer clock;
    clock.start();
    gui.typeLine(QStringLiteral("lunga?"));
    QCoreApplication::processEvents();  // the last painting
    shown.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    painted.push_back(paints.count);
    if (gui.shownTranscript() != gui.transcript()) {
      std::fprintf(stderr, "window_bench: the transcript shown differs from the engine's\n");
      return 1;
    }
  }
  std::printf(
      "reply_characters=%zu\nrepetitions=%d\nshown_ms_median=%.1f\nshown_ms_max=%.1f\n"
      "paintings_median=%d\nrefresh_hz=%.0f\nplatform=%s\n",
      sentence.size() + 1, repetitions, median(shown),
      *std::max_element(shown.begin(), shown.end()), median(painted),
      gui.window->screen()->refreshRate(), qPrintable(QGuiApplication::platformName()));
  return 0;
}
