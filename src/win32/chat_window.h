// ChatWindow (window class IlveaForm1): the chat window Form1, with its
// transcript Text1, input line Text2, the buttons "parla" (Command2) and
// "modalità assimila" (Command1), Toolbar1, Image1, StatusBar1, the menu bar
// and the idle timer Timer1.
#pragma once

#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include <chrono>
#include <string>
#include <string_view>

#include "app/chat_presenter.h"
#include "win32/wnd.h"

namespace ilvea {
class Engine;
}

namespace ilvea::win32 {

class Win32Ui;

class ChatWindow : public Wnd, public ChatView {
 public:
  /// Builds the window hidden; `engine` and `ui` must outlive it.
  ChatWindow(Engine& engine, Win32Ui& ui);
  ~ChatWindow() override;

  /// What the window does with what the user does.
  ChatPresenter& presenter() { return presenter_; }

  /// Shows the window with the focus in Text1.
  void show();
  /// Starts Timer1: once the start-up sequence has run and its boxes are closed.
  void start_timer1();
  /// Keeps the farewell in view for a moment, then ends the program; nothing
  /// typed meanwhile reaches Ilvea, and the close box still ends it at once.
  void keep_farewell_in_view();
  /// Appends typed text (Windows-1252) to the transcript. It shows when the
  /// presenter's frame pacing says, at the latest when the engine's output ends.
  void append_transcript(std::string_view text);
  /// Empties Text1, and whatever is waiting for its frame.
  void clear_transcript();
  /// Makes the bot menu usable; "/kick" stays disabled.
  void enable_bot_menu();

  // ChatView
  std::string take_input_line() override;
  void clear_input_line() override;
  /// Shows at once whatever is still waiting for its frame.
  void show_pending() override;
  void show_options() override;
  void show_knowledge() override;
  void show_message(std::string_view text) override;
  OptionsView& options_view() override;
  void end_program() override;

 private:
  bool on_create() override;
  void on_command(int id, int code, HWND control) override;
  LRESULT on_notify(NMHDR* header) override;
  void on_timer(UINT_PTR id) override;
  void on_close() override;
  void on_dpi_changed(UINT dpi) override;
  bool on_draw_item(DRAWITEMSTRUCT* item) override;
  HBRUSH on_control_color(HDC dc, HWND control) override;
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) override;

  void build_menus();
  void build_toolbar();
  void lay_out(UINT dpi);
  /// What is typed into the locked transcript goes on to the input line;
  /// returns true when `character` was taken.
  bool forward_typing(WPARAM character, LPARAM flags);
  /// A button clicked with the mouse gives the focus back to where the user
  /// types, before its command runs.
  void after_click(HWND button);
  static LRESULT CALLBACK text_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT_PTR id, DWORD_PTR data);
  static LRESULT CALLBACK button_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR id, DWORD_PTR data);

  Engine& engine_;
  Win32Ui& ui_;
  ChatPresenter presenter_{engine_, *this};
  HWND toolbar1_ = nullptr;
  HWND line1_ = nullptr;
  HWND image1_ = nullptr;
  HWND text1_ = nullptr;
  HWND text2_ = nullptr;
  HWND command1_ = nullptr;
  HWND command2_ = nullptr;
  HWND status_bar1_ = nullptr;
  HMENU menu_bar_ = nullptr;
  HMENU bot_menu_ = nullptr;
  HIMAGELIST image_list1_ = nullptr;
  Font window_font_;
  Font text_font_;
  Bitmap portrait_;
  std::wstring pending_;  // typed text waiting for its frame
  std::chrono::steady_clock::time_point last_shown_{};
  std::chrono::milliseconds frame_{16};
  bool frame_due_ = false;   // the frame timer runs
  HWND typing_ = nullptr;    // Text1 or Text2, whichever had the focus last
  HWND mouse_on_ = nullptr;  // the button that the mouse is pressing
  HWND focus_ = nullptr;     // the control with the focus when the window was left
};

}  // namespace ilvea::win32
