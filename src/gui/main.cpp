// ilvea: Ilvea in her chat window.
#include <QApplication>
#include <QCommandLineParser>
#include <QTime>
#include <clocale>
#include <optional>

#include "core/engine.h"
#include "core/text.h"
#include "gui/appearance.h"
#include "gui/form1.h"
#include "gui/gui_host.h"
#include "platform/access_code.h"
#include "platform/app_folder.h"
#include "platform/irc_link.h"
#include "platform/settings.h"
#include "platform/voice.h"

namespace {

QString fromWindows1252(const std::string& text) {
  return QString::fromStdString(ilvea::cp1252_to_utf8(text));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt turns the C library to the user's locale; the engine's numbers stay in C.
  std::setlocale(LC_NUMERIC, "C");
  ilvea::installFontSubstitutes();

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Ilvea, la finestra della chat"));
  parser.addHelpOption();
  const QCommandLineOption dirOption(
      QStringLiteral("dir"),
      QStringLiteral("la cartella dell'applicazione (predefinita: quella del programma)"),
      QStringLiteral("CARTELLA"));
  const QCommandLineOption clockOption(QStringLiteral("clock"),
                                       QStringLiteral("l'orologio resta fermo a quest'ora"),
                                       QStringLiteral("HH:MM:SS"));
  parser.addOption(dirOption);
  parser.addOption(clockOption);
  parser.process(app);

  std::optional<ilvea::TimeOfDay> clock;
  if (parser.isSet(clockOption)) {
    const QTime time = QTime::fromString(parser.value(clockOption), QStringLiteral("HH:mm:ss"));
    if (!time.isValid()) {
      ilvea::showError(nullptr, QStringLiteral("Ora non valida per --clock: %1 (HH:MM:SS)")
                                    .arg(parser.value(clockOption)));
      return 2;
    }
    clock = ilvea::TimeOfDay{time.hour(), time.minute(), time.second()};
  }
  const std::filesystem::path folder =
      parser.isSet(dirOption) ? std::filesystem::path(parser.value(dirOption).toStdU16String())
                              : ilvea::program_folder();

  ilvea::Settings settings;
  const ilvea::Status loaded = ilvea::Settings::load(ilvea::Settings::file_in(folder), &settings);
  if (!loaded.ok()) ilvea::showError(nullptr, fromWindows1252(loaded.message()));

  // Settings that cannot be read may hold a code of the user's own: then no
  // code unlocks the bot menu, rather than the public default.
  std::string codeProblem;
  ilvea::AccessCode accessCode = loaded.ok()
                                     ? ilvea::AccessCode::from_settings(settings, &codeProblem)
                                     : ilvea::AccessCode::locked();
  if (!codeProblem.empty()) ilvea::showError(nullptr, fromWindows1252(codeProblem));
  ilvea::GuiHost host(ilvea::AppFolder(folder), std::move(accessCode),
                      ilvea::make_voice(folder, settings), ilvea::make_irc_link(settings), clock);
  ilvea::Engine engine(host);
  ilvea::Form1 window(engine, host);
  host.setWindow(&window);
  QObject::connect(&host, &ilvea::GuiHost::programEnded, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);

  const ilvea::Status started = engine.start_up(folder.string());
  if (!started.ok()) {
    ilvea::showError(nullptr, QStringLiteral("Ilvea non può partire: %1. Il file deve esistere "
                                             "(anche vuoto).")
                                  .arg(fromWindows1252(started.message())));
    return 1;
  }
  window.show();
  return app.exec();
}
