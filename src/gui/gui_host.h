// The window front end's host: the transcript goes into Form1's Text1, a yield
// runs the pending window events, bot mode and the outgoing text live in the
// options window Form2, which is created hidden the first time it is needed.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "gui/form1.h"
#include "gui/form2.h"
#include "platform/app_host.h"

namespace ilvea {

/// The application's title on every message box.
inline constexpr char kAppTitle[] = "Ilvea";

class GuiHost : public QObject, public AppHost {
  Q_OBJECT

 public:
  /// With `fixedClock` set, the local clock stands at that time.
  GuiHost(AppFolder folder, AccessCode accessCode, std::unique_ptr<Voice> voice,
          std::unique_ptr<IrcLink> link, std::optional<TimeOfDay> fixedClock);
  ~GuiHost() override;

  /// The chat window that shows the transcript; set once, before the engine starts.
  void setWindow(Form1* window) { m_window = window; }
  /// The options window, created hidden when it does not exist.
  Form2* options();
  /// The options window if it exists, without creating it.
  Form2* existingOptions() const { return m_options; }

  void transcript_appended(std::string_view text) override;
  void transcript_cleared() override;
  void yield() override;
  bool bot_mode() override;
  void set_bot_mode(bool on) override;
  Status relay(std::string_view text, RelayKind kind) override;
  void enable_bot_menu() override;
  std::string format_time(const TimeOfDay& time) override;
  void show_message(std::string_view text) override;
  void report_error(std::string_view text) override;
  void end_program() override;

 signals:
  /// The program has ended: every window is closed; the event loop should stop.
  void programEnded();

 private:
  QPointer<Form1> m_window;
  QPointer<Form2> m_options;
};

/// Shows the platform's plain message box (no icon, one OK, the application's
/// title), modal over `parent`, and returns when it is dismissed.
void showPlainMessage(QWidget* parent, const QString& text);
/// Shows a failure: what failed and where; returns when it is dismissed.
void showError(QWidget* parent, const QString& text);

}  // namespace ilvea
