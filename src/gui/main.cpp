// ilvea: Ilvea in her chat window.
#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/startup.h"
#include "gui/appearance.h"
#include "gui/chat_window.h"
#include "gui/message_box.h"

namespace {

constexpr ilvea::Program kProgram = {"ilvea", "Ilvea, la finestra della chat."};

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What the start-up says: help, version and usage errors on the standard
// streams, as any program's command line; a failure to start in a message box
// too, since a window started from the desktop has no terminal.
class WindowStartupOutput : public ilvea::StartupOutput {
 public:
  void print(std::string_view text) override { write(stdout, text); }
  void usage_error(std::string_view text) override { write(stderr, text); }
  void fail(std::string_view text) override {
    write(stderr, std::string("ilvea: ").append(text) + "\n");
    ilvea::showError(nullptr, fromUtf8(text));
  }
  // Notices wait for the window, to be shown over it.
  void notice(std::string_view text) override { notices.push_back(fromUtf8(text)); }

  QStringList notices;

 private:
  static void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
  }
};

// Qt ends a program that cannot reach any window system (no X server, no
// Wayland compositor, a stale DISPLAY) with a fatal message and an abort.
// While the application object connects, Qt's messages are held back: a fatal
// one becomes a line in Italian that names the terminal front end, and status
// 1; the others are written out once the display is open.
class DisplayConnection {
 public:
  DisplayConnection() { previous_ = qInstallMessageHandler(&DisplayConnection::hold); }
  ~DisplayConnection() {
    qInstallMessageHandler(previous_);
    for (const QString& line : held_) std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    held_.clear();
  }
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;

 private:
  static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
      held_.push_back(qFormatLogMessage(type, context, text));
      return;
    }
    std::fprintf(stderr,
                 "ilvea: la finestra non trova un display da aprire (DISPLAY=%s, "
                 "WAYLAND_DISPLAY=%s).\n"
                 "ilvea: per chiacchierare con Ilvea nel terminale usa ilvea-console.\n",
                 qEnvironmentVariable("DISPLAY").toLocal8Bit().constData(),
                 qEnvironmentVariable("WAYLAND_DISPLAY").toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(ilvea::kExitCannotStart);
  }

  static inline QtMessageHandler previous_ = nullptr;
  static inline std::vector<QString> held_;
};

}  // namespace

int main(int argc, char** argv) {
  // The command line first: --help and --version need no display.
  WindowStartupOutput output;
  ilvea::CommandLine options;
  if (auto exit = ilvea::read_command_line(kProgram, argc, argv, output, &options)) return *exit;

  std::optional<DisplayConnection> connecting(std::in_place);
  QApplication app(argc, argv);
  connecting.reset();
  // The desktop entry, the icon and the AppStream data share this id: a Wayland
  // compositor finds the window's entry by it, an X11 desktop by the class "ilvea".
  QGuiApplication::setApplicationName(QStringLiteral("ilvea"));
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.ilvea.Ilvea"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/io.github.ilvea.Ilvea.svg")));
  // Qt turns the C library to the user's locale; the engine's numbers stay in C.
  std::setlocale(LC_NUMERIC, "C");
  ilvea::installFontSubstitutes();
  ilvea::installQtTranslations();
  ilvea::Application application;
  if (auto exit = ilvea::open(options, output, &application)) return *exit;

  ilvea::ChatWindow window(*application.env);
  QObject::connect(&window, &ilvea::ChatWindow::programEnded, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  // The window shows first; the start-up sequence then types its lines into it
  // and loads the knowledge, while what the user does meanwhile waits its turn.
  window.show();
  int status = ilvea::kExitDone;
  QTimer::singleShot(0, &window, [&] {
    const bool started = window.startUp(output.notices, [&] {
      const auto exit = ilvea::start_chat(window.engine(), application, output);
      if (exit) status = *exit;
      return !exit;
    });
    if (!started) {
      window.close();
      app.exit(status);
    }
  });
  const int ended = app.exec();
  return status != ilvea::kExitDone ? status : ended;
}
