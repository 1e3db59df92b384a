// OptionsWindow (window class IlveaForm2): the options window Form2 with its
// four tabs. It shows bot mode (Option1 selected: on) and, in Text4, the last
// text sent to the IRC client, both held by the chat window's presenter.
// "GO ON!" hides it with all its state; its close box discards it, and the
// next need makes a new one.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "app/chat_presenter.h"
#include "win32/fonts.h"
#include "win32/wnd.h"

namespace ilvea::win32 {

class OptionsWindow : public Wnd, public OptionsView {
 public:
  /// Builds the window hidden, on the "Istruzioni" tab, bot mode off.
  OptionsWindow();

  /// True once the close box has discarded the window.
  bool discarded() const { return hwnd() == nullptr; }
  /// Shows the window, modeless, on the tab selected last.
  void show();

  /// The bot mode shown: Option1 selected.
  bool bot_mode() const;

  // OptionsView
  void show_bot_mode(bool on) override;
  /// Shows the text last sent to the IRC client in Text4 (Windows-1252).
  void show_outgoing_text(std::string_view text) override;

 private:
  struct Control {
    HWND hwnd = nullptr;
    Twips place;  // within the window's client area
    FontKind font = FontKind::kWindow;
  };

  bool on_create() override;
  void on_command(int id, int code, HWND control) override;
  LRESULT on_notify(NMHDR* header) override;
  void on_dpi_changed(UINT dpi) override;
  bool on_draw_item(DRAWITEMSTRUCT* item) override;
  HBRUSH on_control_color(HDC dc, HWND control) override;

  void lay_out(UINT dpi);
  void show_tab(int tab);

  static constexpr int kTabs = static_cast<int>(std::size(kOptionsTabs));
  HWND tabs_ = nullptr;
  std::array<HWND, kTabs> pages_{};
  HWND text3_ = nullptr;
  std::vector<Control> controls_;
  std::vector<HWND> labels_;
  std::array<Font, 4> fonts_;
  Brush help_background_;
};

}  // namespace ilvea::win32
