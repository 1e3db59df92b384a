// ilvea: Ilvea in her chat window, on the Win32 API.
#include <windows.h>
// windows.h first: the others need its types.
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/access_code.h"
#include "platform/app_folder.h"
#include "platform/irc_link.h"
#include "platform/settings.h"
#include "platform/voice.h"
#include "win32/form1.h"
#include "win32/wide.h"
#include "win32/win32_ui.h"

namespace {

std::optional<ilvea::TimeOfDay> parse_clock(const std::wstring& text) {
  int hour = 0, minute = 0, second = 0;
  wchar_t end = 0;
  if (text.size() != 8 ||
      std::swscanf(text.c_str(), L"%2d:%2d:%2d%lc", &hour, &minute, &second, &end) != 3 ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  return ilvea::TimeOfDay{hour, minute, second};
}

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
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                                     ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::filesystem::path folder = ilvea::program_folder();
  std::optional<ilvea::TimeOfDay> clock;
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (argument == L"--dir" && i + 1 < argc) {
      folder = argv[++i];
    } else if (argument == L"--clock" && i + 1 < argc && (clock = parse_clock(argv[++i]))) {
    } else {
      ilvea::win32::show_error(nullptr, "uso: ilvea [--dir CARTELLA] [--clock HH:MM:SS]");
      return 2;
    }
  }
  LocalFree(argv);

  ilvea::Settings settings;
  const ilvea::Status loaded = ilvea::Settings::load(ilvea::Settings::file_in(folder), &settings);
  if (!loaded.ok()) ilvea::win32::show_error(nullptr, loaded.message());

  ilvea::win32::Win32Ui ui(ilvea::AppFolder(folder), ilvea::AccessCode::from_folder(folder),
                           ilvea::make_voice(folder, settings), ilvea::make_irc_link(settings),
                           clock);
  ilvea::Engine engine(ui);
  ilvea::win32::Form1 window(engine, ui);
  ui.set_window(&window);
  const ilvea::Status started = engine.start_up(folder.string());
  if (!started.ok()) {
    ilvea::win32::show_error(nullptr, "Ilvea non pu\xF2 partire: " + started.message() +
                                          ". Il file deve esistere (anche vuoto).");
    return 1;
  }
  window.show();
  return run_message_loop();
}
