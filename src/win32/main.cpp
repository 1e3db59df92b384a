// ilvea: Ilvea in her chat window, on the Win32 API.
#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "core/engine.h"
#include "win32/chat_window.h"
#include "win32/wide.h"
#include "win32/win32_ui.h"

namespace {

constexpr ilvea::Program kProgram = {"ilvea", "Ilvea, la finestra della chat."};

// What the start-up says. A window program started from the desktop has no
// terminal: help and usage go to the standard streams when they lead somewhere
// (a redirection), else into a message box; a failure always shows one.
class WindowStartupOutput : public ilvea::StartupOutput {
 public:
  void print(std::string_view text) override { tell(STD_OUTPUT_HANDLE, text, false); }
  void usage_error(std::string_view text) override { tell(STD_ERROR_HANDLE, text, true); }
  void fail(std::string_view text) override {
    write(STD_ERROR_HANDLE, std::string("ilvea: ").append(text) + "\n");
    ilvea::win32::show_error(nullptr, ilvea::win32::from_utf8(text));
  }
  // Notices wait for the window, to be shown over it.
  void notice(std::string_view text) override { notices.push_back(ilvea::win32::from_utf8(text)); }

  std::vector<std::wstring> notices;

 private:
  static bool write(DWORD stream, std::string_view text) {
    HANDLE handle = GetStdHandle(stream);
    DWORD written = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
  }
  static void tell(DWORD stream, std::string_view text, bool error) {
    if (write(stream, text)) return;
    const std::wstring shown = ilvea::win32::from_utf8(text);
    if (error) {
      ilvea::win32::show_error(nullptr, shown);
    } else {
      ilvea::win32::show_plain_message(nullptr, shown);
    }
  }
};

int run_message_loop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    HWND top = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (top != nullptr && IsDialogMessageW(top, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  WindowStartupOutput output;
  ilvea::CommandLine options;
  // The arguments come from the wide command line, whatever the code page.
  if (auto exit = ilvea::read_command_line(kProgram, 0, nullptr, output, &options)) return *exit;

  // COM for the screen readers' names of the controls.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                                     ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  ilvea::Application application;
  if (auto exit = ilvea::open(options, output, &application)) return *exit;

  ilvea::win32::Win32Ui ui;
  ilvea::Engine engine(*application.env, ui);
  ilvea::win32::ChatWindow window(engine, ui);
  ui.set_window(&window);
  // The window shows first; the start-up sequence then types its lines into it
  // and loads the knowledge, while what the user does meanwhile waits its turn.
  window.show();
  for (const std::wstring& notice : output.notices) {
    ilvea::win32::show_plain_message(window.hwnd(), notice);
  }
  int status = 0;
  if (auto exit = ilvea::start_chat(engine, application, output)) {
    status = *exit;
  } else {
    // Timer1 counts from here: no tick ran behind the boxes or the start lines.
    window.start_timer1();
    status = run_message_loop();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return status;
}
