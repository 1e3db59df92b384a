// The window front end's host: the transcript goes into Form1's Text1, a yield
// runs the pending window events, bot mode and the outgoing text live in the
// options window Form2, which is created hidden the first time it is needed.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "core/host.h"
#include "gui/form1.h"
#include "gui/form2.h"
#include "platform/access_code.h"
#include "platform/app_folder.h"
#include "platform/irc_link.h"
#include "platform/voice.h"

namespace ilvea {

/// The application's title on every message box.
inline constexpr char kAppTitle[] = "Ilvea";

class GuiHost : public QObject, public Host {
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
  void speak(std::string_view sib) override;
  bool bot_mode() override;
  void set_bot_mode(bool on) override;
  Status relay(std::string_view text, RelayKind kind) override;
  void enable_bot_menu() override;
  bool is_access_code(std::string_view line) override { return m_accessCode.matches(line); }
  TimeOfDay local_time() override;
  std::string format_time(const TimeOfDay& time) override;
  Status read_file(AppFile file, std::string* contents) override;
  Status append_file(AppFile file, std::string_view record) override;
  Status stamp_file(AppFile file, FileStamp* stamp) override;
  void show_message(std::string_view text) override;
  void report_error(std::string_view text) override;
  void end_program() override;

 signals:
  /// The program has ended: every window is closed; the event loop should stop.
  void programEnded();

 private:
  AppFolder m_folder;
  AccessCode m_accessCode;
  std::unique_ptr<Voice> m_voice;
  std::unique_ptr<IrcLink> m_link;
  std::optional<TimeOfDay> m_fixedClock;
  QPointer<Form1> m_window;
  QPointer<Form2> m_options;
};

/// Shows the platform's plain message box (no icon, one OK, the application's
/// title), modal over `parent`, and returns when it is dismissed.
void showPlainMessage(QWidget* parent, const QString& text);
/// Shows a failure: what failed and where; returns when it is dismissed.
void showError(QWidget* parent, const QString& text);

}  // namespace ilvea
