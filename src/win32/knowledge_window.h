// "Cosa so...": the window where the user sees what Ilvea knows, looks for a
// word, forgets sentences and brings them back, as the Qt window does. The
// sentences and the forgotten sentences are virtual list views (the rows are
// asked for only when shown), over the rows of a KnowledgeBrowser, so the
// window opens at once however much Ilvea knows; the rows of a word grow a
// slice at a time on a timer while the window stays responsive.
//
// Delete in a list of sentences forgets the chosen ones, or the one with the
// focus; Ctrl+Z in either list brings back the latest forget. "Chiudi" and the
// close box hide the window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/knowledge_browser.h"
#include "win32/wnd.h"

namespace ilvea::win32 {

class KnowledgeWindow : public Wnd {
 public:
  /// Builds the window hidden; `engine` must outlive it.
  explicit KnowledgeWindow(Engine& engine);

  /// Shows the window and brings it to the front.
  void show();
  /// The held knowledge has changed: the rows are looked for anew.
  void refresh();
  KnowledgeBrowser& browser() { return browser_; }

 private:
  bool on_create() override;
  void on_command(int id, int code, HWND control) override;
  LRESULT on_notify(NMHDR* header) override;
  void on_timer(UINT_PTR id) override;
  void on_close() override;
  void on_dpi_changed(UINT dpi) override;

  void lay_out(UINT dpi);
  void show_rows();
  void forget_chosen();
  void restore_chosen();
  void undo_forget();

  KnowledgeBrowser browser_;
  HWND search_ = nullptr;
  HWND sentences_ = nullptr;
  HWND preview_ = nullptr;
  HWND forgotten_ = nullptr;
  std::vector<HWND> controls_;  // in the order of their places
  Font font_;
  std::wstring shown_;  // the text of the row a list view asked for last
};

}  // namespace ilvea::win32
