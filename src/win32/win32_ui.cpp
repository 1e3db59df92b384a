#include "win32/win32_ui.h"

#include "core/engine.h"
#include "win32/wide.h"

namespace ilvea::win32 {
namespace {

void show_box(HWND owner, const std::wstring& text, UINT icon) {
  MessageBoxW(owner, text.c_str(), kAppTitle, MB_OK | MB_APPLMODAL | icon);
}

}  // namespace

void show_plain_message(HWND owner, const std::wstring& text) { show_box(owner, text, 0); }

void show_error(HWND owner, const std::wstring& text) { show_box(owner, text, MB_ICONWARNING); }

Win32Ui::Win32Ui() = default;

Win32Ui::~Win32Ui() = default;

OptionsWindow& Win32Ui::options() {
  // Its close box discards it with what it showed: the next need makes a new one.
  if (options_ && options_->discarded() && window_ != nullptr) {
    window_->presenter().options_discarded();
  }
  if (!options_ || options_->discarded()) options_ = std::make_unique<OptionsWindow>();
  return *options_;
}

void Win32Ui::show_options() { options().show(); }

void Win32Ui::show_knowledge(Engine& engine) {
  if (!knowledge_) knowledge_ = std::make_unique<KnowledgeWindow>(engine);
  knowledge_->show();
}

void Win32Ui::knowledge_changed() {
  if (knowledge_) knowledge_->refresh();
}

void Win32Ui::transcript_appended(std::string_view text) {
  if (window_ != nullptr) window_->append_transcript(text);
}

void Win32Ui::transcript_cleared() {
  if (window_ != nullptr) window_->clear_transcript();
}

void Win32Ui::yield() {
  // The engine queues whatever reaches it meanwhile, so every waiting message
  // can run here: the window repaints, typing and the menus keep working.
  run_waiting_messages();
}

bool Win32Ui::bot_mode() { return window_ != nullptr && window_->presenter().bot_mode(); }

void Win32Ui::set_bot_mode(bool on) {
  if (window_ != nullptr) window_->presenter().set_bot_mode(on);
}

void Win32Ui::show_relayed(std::string_view text) {
  if (window_ != nullptr) window_->presenter().show_relayed(text);
}

void Win32Ui::enable_bot_menu() {
  if (window_ != nullptr) window_->enable_bot_menu();
}

void Win32Ui::show_message(std::string_view text) {
  show_plain_message(window_ != nullptr ? window_->hwnd() : nullptr, widen(text));
}

void Win32Ui::report_error(std::string_view text) {
  show_error(window_ != nullptr ? window_->hwnd() : nullptr, widen(text));
}

void Win32Ui::end_after_farewell() {
  if (window_ != nullptr && !ended_) {
    window_->keep_farewell_in_view();
  } else {
    end_program();
  }
}

void Win32Ui::end_program() {
  if (ended_) return;
  ended_ = true;
  // Both windows go at once; the message loop ends with the quit message.
  options_.reset();
  knowledge_.reset();
  if (window_ != nullptr) DestroyWindow(window_->hwnd());
  PostQuitMessage(0);
}

}  // namespace ilvea::win32
