// The Win32 front end's side of the engine: the transcript goes into Form1's
// Text1, a yield runs the waiting window messages, bot mode and the outgoing
// text are the chat window's presenter's, shown in the options window Form2,
// created hidden when first needed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/ui.h"
#include "win32/chat_window.h"
#include "win32/knowledge_window.h"
#include "win32/options_window.h"

namespace ilvea::win32 {

/// The application's title on every message box.
inline constexpr wchar_t kAppTitle[] = L"Ilvea";

class Win32Ui : public Ui {
 public:
  Win32Ui();
  ~Win32Ui() override;

  /// The chat window; set once, before the engine starts.
  void set_window(ChatWindow* window) { window_ = window; }
  /// Shows the options window, creating it when it does not exist.
  void show_options();
  /// Shows "Cosa so..." over `engine`, creating it when it does not exist.
  void show_knowledge(Engine& engine);
  /// "Cosa so..." if it exists.
  KnowledgeWindow* knowledge_window() const { return knowledge_.get(); }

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

  /// The options window, created hidden when it does not exist.
  OptionsWindow& options();

 private:
  ChatWindow* window_ = nullptr;
  std::unique_ptr<OptionsWindow> options_;
  std::unique_ptr<KnowledgeWindow> knowledge_;
  bool ended_ = false;
};

/// Shows the platform's plain message box (no icon, one OK, the application's
/// title) over `owner`, modal; returns when it is dismissed.
void show_plain_message(HWND owner, const std::wstring& text);
/// Shows a failure (what failed and where) over `owner`; returns when dismissed.
void show_error(HWND owner, const std::wstring& text);

}  // namespace ilvea::win32
