// ChatWindow: the chat window, object name Form1. Its controls keep their
// names as object names (Text1, Text2, Command1, Command2, Toolbar1, Image1,
// StatusBar1, Timer1, and the menu entries f2, f4, f5, E1, m1 to m6, mm1 to
// mm3, i2, i4).
//
// The window holds the chat engine for the whole run and is its Ui: the
// transcript goes into Text1, a yield runs the pending window events. It
// builds its controls from the window table and hands what the user does to
// its ChatPresenter; the options window Form2, which it owns and creates
// hidden the first time it is needed, shows the presenter's bot mode and
// outgoing text.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

#include "app/chat_presenter.h"
#include "app/window_table.h"
#include "core/engine.h"
#include "core/ui.h"
#include "gui/knowledge_window.h"
#include "gui/options_window.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace ilvea {

class TranscriptBox;

class ChatWindow : public QMainWindow, public Ui, public ChatView {
  Q_OBJECT

 public:
  /// Builds the window and its engine over `env`, which must outlive it.
  explicit ChatWindow(Env& env);
  ~ChatWindow() override;

  /// The start-up as the user meets it: each notice in a box over the window,
  /// then `sequence` (the engine's start-up sequence, true when it ran), then
  /// Timer1, so that no tick counts before the start lines are all there.
  /// Returns what `sequence` returned.
  bool startUp(const QStringList& notices, const std::function<bool()>& sequence);

  Engine& engine() { return m_engine; }
  /// The options window, created hidden when it does not exist.
  OptionsWindow* options();
  /// The options window if it exists, without creating it.
  OptionsWindow* existingOptions() const { return m_options; }
  /// The "Cosa so..." window, created hidden when it does not exist.
  KnowledgeWindow* knowledgeWindow();

  // Ui
  void transcript_appended(std::string_view text) override;
  void transcript_cleared() override;
  void yield() override;
  bool bot_mode() override;
  void set_bot_mode(bool on) override;
  void show_relayed(std::string_view text) override;
  void enable_bot_menu() override;
  void show_message(std::string_view text) override;
  void report_error(std::string_view text) override;
  void knowledge_changed() override;
  void end_program() override;
  void end_after_farewell() override;

  // ChatView (show_message and end_program are the Ui's)
  std::string take_input_line() override;
  void clear_input_line() override;
  void show_pending() override;
  void show_options() override;
  void show_knowledge() override;
  OptionsView& options_view() override { return *options(); }

 signals:
  /// The program has ended: every window is closed; the event loop should stop.
  void programEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  void addEntries(QMenu* menu, std::span<const MenuEntry> entries);

  Engine m_engine;
  ChatPresenter m_presenter{m_engine, *this};
  QPointer<OptionsWindow> m_options;
  QPointer<KnowledgeWindow> m_knowledge;
  TranscriptBox* m_text1 = nullptr;
  QLineEdit* m_text2 = nullptr;
  QPushButton* m_command1 = nullptr;
  QPushButton* m_command2 = nullptr;
  QMenu* m_botMenu = nullptr;
  QTimer* m_timer1 = nullptr;
  bool m_ending = false;
};

}  // namespace ilvea
