/*
 * Puts the rows of a KnowledgeBrowser into two virtual list views and turns what the user does
 * into calls on that browser. A new search text or refresh() goes to the browser first;
 * show_rows() then gives both lists their row counts, and on_notify() supplies the text of a row
 * when a list asks for it. An item number in a list is the row number in the browser, so a
 * selection means something only for the rows it was made on. Forgetting, restoring and undoing
 * call the browser without calling show_rows() themselves.
 */
#include "win32/knowledge_window.h"

#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include <algorithm>

#include "win32/accessible.h"
#include "win32/fonts.h"
#include "win32/layout.h"
#include "win32/wide.h"

namespace ilvea::win32 {
namespace {

constexpr wchar_t kClassName[] = L"IlveaSapere";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;  // fixed, close box only
constexpr UINT_PTR kFurtherTimer = 1;  // looks at the next slice of a word's rows

// One child control. The order of kRows is also the order of controls_, and lay_out() pairs the
// two by index.
struct Row {
  int id;
  Twips place;
  const wchar_t* class_name;
  DWORD style;
  DWORD extended;
  const wchar_t* text;
};

// clang-format off: one row a control, in the order of the Tab key.
const Row kRows[] = {
    {kIdSearchLabel, kSearchLabel, WC_STATICW, SS_LEFT, 0, L"Cerca una parola:"},
    {kIdSearch, kSearch, WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, L""},
    {kIdSentences, kSentences, WC_LISTVIEWW,
     LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_TABSTOP,
     WS_EX_CLIENTEDGE, L""},
    {kIdPreview, kPreview, WC_STATICW, SS_LEFT | SS_NOPREFIX, 0, L""},
    {kIdForget, kForget, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, L"Dimentica"},
    {kIdForgottenLabel, kForgottenLabel, WC_STATICW, SS_LEFT, 0, L"Frasi dimenticate:"},
    {kIdForgotten, kForgotten, WC_LISTVIEWW,
     LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_TABSTOP,
     WS_EX_CLIENTEDGE, L""},
    {kIdRestore, kRestore, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, L"Ripristina"},
    {kIdClose, kClose, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, L"Chiudi"},
};
// clang-format on

// The rows chosen in a list view; with none, the row with the focus.
std::vector<std::size_t> chosen_rows(HWND list) {
  // The search starts before the first item and goes on after the row found last, so rows 2 and 5
  // come out as {2, 5}. With neither a selection nor a focus the result is empty, which the
  // callers check for.
  std::vector<std::size_t> rows;
  for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
    rows.push_back(static_cast<std::size_t>(row));
  }
  const int focused = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
  if (rows.empty() && focused >= 0) rows.push_back(static_cast<std::size_t>(focused));
  return rows;
}

// The list stores a count and no text. The same row number may now stand for another sentence, so
// the list is repainted even when the count stays the same.
void set_rows(HWND list, std::size_t rows) {
  ListView_SetItemCountEx(list, static_cast<int>(rows), LVSICF_NOSCROLL);
  InvalidateRect(list, nullptr, TRUE);
}

}  // namespace

// browser_ is initialised before create() runs, because on_create() reads its rows through
// show_rows().
KnowledgeWindow::KnowledgeWindow(Engine& engine) : browser_(engine) {
  const UINT dpi = system_dpi();
  create(kClassName, L"Cosa so", kStyle, window_frame(kKnowledgePlace, kStyle, false, dpi),
         nullptr);
}

bool KnowledgeWindow::on_create() {
  for (const Row& row : kRows) {
    HWND control = make_control(hwnd(), row.id, row.class_name, row.text, WS_VISIBLE | row.style,
                                row.extended);
    controls_.push_back(control);
  }
  search_ = GetDlgItem(hwnd(), kIdSearch);
  sentences_ = GetDlgItem(hwnd(), kIdSentences);
  preview_ = GetDlgItem(hwnd(), kIdPreview);
  forgotten_ = GetDlgItem(hwnd(), kIdForgotten);
  // A report view shows no items without a column; lay_out() sets its width later, so the columns
  // must exist before that call.
  for (HWND list : {sentences_, forgotten_}) {
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    ListView_InsertColumn(list, 0, &column);
  }
  lay_out(window_dpi(hwnd()));
  show_rows();
  describe_controls(hwnd());
  return true;
}

void KnowledgeWindow::lay_out(UINT dpi) {
  // WM_SETFONT doesn't hand over ownership: font_ has to keep the font alive while the controls
  // use it.
  font_ = make_font(FontKind::kWindow, dpi);
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    place_control(controls_[i], kRows[i].place, dpi);
  }
  for (HWND list : {sentences_, forgotten_}) {
    // The one column fills the list, the vertical scroll bar left out even
    // before it shows: there is never a horizontal one.
    RECT client{};
    GetClientRect(list, &client);
    int width = client.right - client.left;
    // A bar already showing is outside the client area, so its width comes off only when it is
    // missing. GetSystemMetrics answers for the system dpi: 17 pixels at 96 become 26 at 144.
    if ((GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) == 0) {
      width -= MulDiv(GetSystemMetrics(SM_CXVSCROLL), static_cast<int>(dpi), system_dpi());
    }
    ListView_SetColumnWidth(list, 0, width);
  }
  fit_client(hwnd(), kKnowledgePlace, dpi);
}

void KnowledgeWindow::show() {
  ShowWindow(hwnd(), SW_SHOW);
  SetForegroundWindow(hwnd());
  // Typing goes into the search field at once.
  SetFocus(search_);
  // Selects the old word, so that typing replaces it.
  SendMessageW(search_, EM_SETSEL, 0, -1);
}

void KnowledgeWindow::refresh() {
  browser_.refresh();
  show_rows();
}

void KnowledgeWindow::show_rows() {
  set_rows(sentences_, browser_.rows());
  set_rows(forgotten_, browser_.forgotten_rows());
  SetWindowTextW(preview_, widen(browser_.preview()).c_str());
  // Setting a timer that already runs restarts it under the same id, so repeated calls never pile
  // up timers. WM_TIMER yields to waiting input, which keeps typing ahead of the next slice.
  if (browser_.has_more()) {
    SetTimer(hwnd(), kFurtherTimer, USER_TIMER_MINIMUM, nullptr);
  } else {
    KillTimer(hwnd(), kFurtherTimer);
  }
}

void KnowledgeWindow::on_timer(UINT_PTR id) {
  if (id != kFurtherTimer) return;
  browser_.more();
  // Raises the count without repainting the rows already drawn; this relies on more() leaving
  // those rows in their places.
  ListView_SetItemCountEx(sentences_, static_cast<int>(browser_.rows()),
                          LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  if (!browser_.has_more()) KillTimer(hwnd(), kFurtherTimer);
}

void KnowledgeWindow::on_command(int id, int code, HWND) {
  if (id == kIdSearch && code == EN_CHANGE) {
    // Outer spaces are cut: "  gatto " becomes "gatto". For blanks alone the first erase empties
    // the string, and the second then starts at npos + 1, which is 0, and is harmless.
    std::string word = narrow(window_text(search_));
    word.erase(0, word.find_first_not_of(' '));
    word.erase(word.find_last_not_of(' ') + 1);
    browser_.search(word);
    show_rows();
  } else if (code == BN_CLICKED && id == kIdForget) {
    forget_chosen();
  } else if (code == BN_CLICKED && id == kIdRestore) {
    restore_chosen();
  } else if (code == BN_CLICKED && id == kIdClose) {
    ShowWindow(hwnd(), SW_HIDE);
  }
}

LRESULT KnowledgeWindow::on_notify(NMHDR* header) {
  const bool sentences = header->hwndFrom == sentences_;
  if (!sentences && header->hwndFrom != forgotten_) return 0;
  if (header->code == LVN_GETDISPINFOW) {
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
    // The list lends the buffer that pszText points to. A size of zero must stop here, as
    // cchTextMax - 1 would turn into a huge length below.
    if ((item.mask & LVIF_TEXT) == 0 || item.cchTextMax <= 0) return 0;
    const auto row = static_cast<std::size_t>(item.iItem);
    // A row past the browser's present count gets an empty text instead of being looked up.
    const bool held = sentences ? row < browser_.rows() : row < browser_.forgotten_rows();
    shown_ = held ? widen(sentences ? browser_.sentence(row) : browser_.forgotten_sentence(row))
                  : std::wstring();
    // Room is kept for the closing null: with cchTextMax at 260, at most 259 characters are
    // copied.
    const std::size_t length =
        std::min(shown_.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    std::copy_n(shown_.begin(), length, item.pszText);
    item.pszText[length] = L'\0';
  } else if (header->code == LVN_KEYDOWN) {
    const WORD key = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
    if (key == VK_DELETE && sentences) forget_chosen();
    if (key == 'Z' && GetKeyState(VK_CONTROL) < 0) undo_forget();
  }
  return 0;
}

void KnowledgeWindow::forget_chosen() {
  const std::vector<std::size_t> rows = chosen_rows(sentences_);
  if (rows.empty()) return;
  // Later rows move up into the gap: forgetting 3 and 5 of 10 chooses row 3 again, while
  // forgetting 8 and 9 leaves 8 rows and chooses row 7. With no rows left the result is -1 and
  // nothing is chosen.
  const auto first = static_cast<int>(*std::min_element(rows.begin(), rows.end()));
  // A failure of the files is told by the engine; a choice gone stale changes nothing.
  (void)browser_.forget(rows);
  // The row after the forgotten ones is chosen next, so Delete can go on.
  const int row = std::min(first, static_cast<int>(browser_.rows()) - 1);
  // Item -1 means all items. Without this, old row numbers could stay selected and the next Delete
  // would take other sentences too.
  ListView_SetItemState(sentences_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row >= 0) {
    ListView_SetItemState(sentences_, row, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
  }
}

void KnowledgeWindow::restore_chosen() {
  const std::vector<std::size_t> rows = chosen_rows(forgotten_);
  if (rows.empty()) return;
  // The choice is already copied into `rows`; it is cleared before the rows change, since the same
  // numbers may then stand for other sentences.
  ListView_SetItemState(forgotten_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  (void)browser_.restore(rows);
}

void KnowledgeWindow::undo_forget() { (void)browser_.undo(); }

// Hiding instead of destroying keeps the controls and the browser, so show() can bring the window
// back.
void KnowledgeWindow::on_close() { ShowWindow(hwnd(), SW_HIDE); }

void KnowledgeWindow::on_dpi_changed(UINT dpi) { lay_out(dpi); }

}  // namespace ilvea::win32
