#include "win32/chat_window.h"

#include "core/engine.h"
#include "win32/accessible.h"
#include "win32/fonts.h"
#include "win32/layout.h"
#include "win32/resources.h"
#include "win32/wide.h"
#include "win32/win32_ui.h"

namespace ilvea::win32 {
namespace {

constexpr wchar_t kClassName[] = L"IlveaForm1";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;  // fixed, close box only
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT_PTR kFrameTimer = 2;
constexpr UINT_PTR kFarewellTimer = 3;
constexpr int kToolbarButtons = static_cast<int>(std::size(kToolButtons));
constexpr int kImages = 7;
constexpr int kImageIds[kImages] = {IDI_EYE,   IDI_TICK,    IDI_FLOPPY,      IDI_WRENCH,
                                    IDI_SMILE, IDI_NOENTRY, IDI_MINIPORTRAIT};

// The caption, its version number written as the regional settings write numbers.
std::wstring caption() {
  wchar_t separator[8] = L".";
  GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  std::string utf8(4 * std::size(separator), '\0');
  utf8.resize(static_cast<std::size_t>(WideCharToMultiByte(
      CP_UTF8, 0, separator, -1, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
  if (!utf8.empty()) utf8.pop_back();  // the terminating null
  return from_utf8(chat_window_caption(utf8));
}

// Builds the menu of the window table's `entries`.
HMENU make_menu(HMENU menu, std::span<const MenuEntry> entries) {
  for (const MenuEntry& entry : entries) {
    const UINT enabled = entry.enabled ? 0 : MF_GRAYED;
    if (entry.separator()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!entry.entries.empty()) {
      HMENU popup = make_menu(CreatePopupMenu(), entry.entries);
      AppendMenuW(menu, MF_POPUP | enabled, reinterpret_cast<UINT_PTR>(popup),
                  from_utf8(entry.caption).c_str());
    } else {
      AppendMenuW(menu, MF_STRING | enabled, static_cast<UINT_PTR>(entry.id),
                  from_utf8(entry.caption).c_str());
    }
  }
  return menu;
}

// One frame of the display the window stands on (60 Hz when it says nothing).
std::chrono::milliseconds frame_of(HWND window) {
  HDC dc = GetDC(window);
  const int rate = GetDeviceCaps(dc, VREFRESH);
  ReleaseDC(window, dc);
  return std::chrono::milliseconds(1000 / (rate > 1 ? rate : 60));
}

// Where a typed character goes, by the presenter's typing rule, with the keys
// held as it was typed.
KeyTarget key_target_of(TypedInto control, WPARAM character) {
  const Modifiers held{GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0,
                       GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0};
  return key_target(control, static_cast<char32_t>(character), held);
}

// Whether the view of a multi-line box shows its last line.
bool at_bottom(HWND box) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (!GetScrollInfo(box, SB_VERT, &info) || info.nPage == 0) return true;
  return info.nPos + static_cast<int>(info.nPage) > info.nMax;
}

// Adds `text` at the end of a multi-line box. The view follows the end only
// while it shows the last line; else it keeps its first line. The user's
// selection stays, and a caret at the end stays at the end.
void append_keeping_view(HWND box, const std::wstring& text) {
  const bool follow = at_bottom(box);
  DWORD start = 0, end = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const int first = static_cast<int>(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
  const int length = GetWindowTextLengthW(box);
  const bool caret_at_end = start == end && static_cast<int>(end) == length;
  // Inserting scrolls to the caret: the box draws nothing until the view is back.
  if (!follow) SendMessageW(box, WM_SETREDRAW, FALSE, 0);
  SendMessageW(box, EM_SETSEL, length, length);
  SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  if (!caret_at_end) SendMessageW(box, EM_SETSEL, start, end);
  if (follow) {
    SendMessageW(box, WM_VSCROLL, SB_BOTTOM, 0);
    return;
  }
  const int now = static_cast<int>(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
  SendMessageW(box, EM_LINESCROLL, 0, first - now);
  SendMessageW(box, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(box, nullptr, TRUE);
}

}  // namespace

ChatWindow::ChatWindow(Engine& engine, Win32Ui& ui) : engine_(engine), ui_(ui) {
  const UINT dpi = system_dpi();
  build_menus();
  create(kClassName, caption(), kStyle, window_frame(kChatWindowPlace, kStyle, true, dpi),
         menu_bar_);
}

ChatWindow::~ChatWindow() {
  if (image_list1_ != nullptr) ImageList_Destroy(image_list1_);
}

void ChatWindow::build_menus() {
  // Built before the window, so that its frame is measured with the menu bar.
  menu_bar_ = make_menu(CreateMenu(), kMenuBar);
}

bool ChatWindow::on_create() {
  const DWORD child = WS_VISIBLE;
  // Created in the order of the Tab key: Text1, Text2, Command1, Command2.
  build_toolbar();
  // Line1 lies along the top edge, covered by the toolbar.
  line1_ = make_control(hwnd(), kIdLine1, WC_STATICW, L"", child | SS_BLACKRECT);
  image1_ = make_control(hwnd(), kIdImage1, WC_STATICW, L"", child | SS_OWNERDRAW);
  text1_ =
      make_control(hwnd(), kIdText1, WC_EDITW, L"",
                   child | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE);
  SendMessageW(text1_, EM_SETLIMITTEXT, 0, 0);
  text2_ = make_control(hwnd(), kIdText2, WC_EDITW, L"", child | WS_TABSTOP | ES_AUTOHSCROLL,
                        WS_EX_CLIENTEDGE);
  // The line takes whatever the engine takes: a long paste is never cut.
  SendMessageW(text2_, EM_SETLIMITTEXT, 0, 0);
  command1_ = make_control(hwnd(), kIdCommand1, WC_BUTTONW, from_utf8(kCommand1.caption),
                           child | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE);
  command2_ = make_control(hwnd(), kIdCommand2, WC_BUTTONW, from_utf8(kCommand2.caption),
                           child | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE);
  status_bar1_ = make_control(hwnd(), kIdStatusBar1, STATUSCLASSNAMEW, L"",
                              child | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER);
  SetWindowPos(line1_, toolbar1_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowSubclass(text1_, text_proc, kIdText1, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(text2_, text_proc, kIdText2, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(command1_, button_proc, kIdCommand1, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(command2_, button_proc, kIdCommand2, reinterpret_cast<DWORD_PTR>(this));
  typing_ = text1_;
  portrait_ = Bitmap(
      static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_PORTRAIT),
                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));

  lay_out(window_dpi(hwnd()));
  frame_ = frame_of(hwnd());
  describe_controls(hwnd());
  return true;
}

void ChatWindow::build_toolbar() {
  toolbar1_ = make_control(hwnd(), kIdToolbar1, TOOLBARCLASSNAMEW, L"",
                           WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE |
                               CCS_NOPARENTALIGN | CCS_NODIVIDER);
  SendMessageW(toolbar1_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // ImageList1's pictures 1 to 5; 6 (no entry) and 7 (portrait) are shown nowhere.
  TBBUTTON buttons[kToolbarButtons + 1]{};
  int next = 0;
  for (int i = 0; i < kToolbarButtons; ++i) {
    if (i == kToolSeparatorBefore) {
      buttons[next].fsStyle = BTNS_SEP;
      ++next;
    }
    buttons[next].iBitmap = i;
    buttons[next].idCommand = kToolButtons[i].id;
    buttons[next].fsState = TBSTATE_ENABLED;
    buttons[next].fsStyle = BTNS_BUTTON;
    ++next;
  }
  SendMessageW(toolbar1_, TB_ADDBUTTONSW, next, reinterpret_cast<LPARAM>(buttons));
}

void ChatWindow::lay_out(UINT dpi) {
  window_font_ = make_font(FontKind::kWindow, dpi);
  text_font_ = make_font(FontKind::kText, dpi);
  for (HWND control : {command1_, command2_, status_bar1_, toolbar1_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(window_font_.get()), FALSE);
  }
  for (HWND control : {text1_, text2_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(text_font_.get()), FALSE);
  }

  // The toolbar's pictures at their size for this DPI, drawn from the icons.
  const int image = MulDiv(kToolImagePixels, static_cast<int>(dpi), kBaseDpi);
  const int button = MulDiv(kToolButtonPixels, static_cast<int>(dpi), kBaseDpi);
  HIMAGELIST images = ImageList_Create(image, image, ILC_COLOR32 | ILC_MASK, kImages, 0);
  for (const int id : kImageIds) {
    Icon icon(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, image, image, 0)));
    ImageList_AddIcon(images, icon.get());
  }
  SendMessageW(toolbar1_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  if (image_list1_ != nullptr) ImageList_Destroy(image_list1_);
  image_list1_ = images;
  SendMessageW(toolbar1_, TB_SETBITMAPSIZE, 0, MAKELPARAM(image, image));
  SendMessageW(toolbar1_, TB_SETBUTTONSIZE, 0, MAKELPARAM(button, button));

  place_control(toolbar1_, kToolbar1.place, dpi);
  place_control(line1_, kLine1.place, dpi);
  place_control(image1_, kImage1.place, dpi);
  place_control(text1_, kText1.place, dpi);
  place_control(command2_, kCommand2.place, dpi);
  place_control(command1_, kCommand1.place, dpi);
  place_control(text2_, kText2.place, dpi);
  place_control(status_bar1_, kStatusBar1.place, dpi);
  // Two panels of 1440 twips: "ilvea" and an empty one.
  int edges[2] = {pixels(kStatusPanelTwips, dpi), pixels(2 * kStatusPanelTwips, dpi)};
  SendMessageW(status_bar1_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
  SendMessageW(status_bar1_, SB_SETTEXTW, 0,
               reinterpret_cast<LPARAM>(from_utf8(kStatusPanels[0]).c_str()));
  fit_client(hwnd(), kChatWindowPlace, dpi);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void ChatWindow::show() {
  ShowWindow(hwnd(), SW_SHOW);
  UpdateWindow(hwnd());
  SetFocus(text1_);
}

void ChatWindow::start_timer1() {
  if (!engine_.ended()) SetTimer(hwnd(), kTimer1, kTimer1Interval, nullptr);
}

void ChatWindow::keep_farewell_in_view() {
  KillTimer(hwnd(), kTimer1);
  show_pending();
  UpdateWindow(text1_);
  SendMessageW(text2_, EM_SETREADONLY, TRUE, 0);
  SetTimer(hwnd(), kFarewellTimer, kFarewellPause, nullptr);
}

void ChatWindow::append_transcript(std::string_view text) {
  pending_ += widen(text);
  const auto wait = presenter_.frame_wait(std::chrono::steady_clock::now() - last_shown_, frame_);
  if (wait.count() == 0) {
    show_pending();
    UpdateWindow(text1_);
  } else if (!frame_due_) {
    SetTimer(hwnd(), kFrameTimer, static_cast<UINT>(wait.count()), nullptr);
    frame_due_ = true;
  }
}

void ChatWindow::show_pending() {
  if (frame_due_) {
    KillTimer(hwnd(), kFrameTimer);
    frame_due_ = false;
  }
  if (pending_.empty()) return;
  append_keeping_view(text1_, pending_);
  pending_.clear();
  last_shown_ = std::chrono::steady_clock::now();
}

void ChatWindow::clear_transcript() {
  pending_.clear();
  show_pending();
  SetWindowTextW(text1_, L"");
}

bool ChatWindow::forward_typing(WPARAM character, LPARAM flags) {
  // Enter too: the input line sends its line.
  if (key_target_of(TypedInto::kTranscript, character) != KeyTarget::kInputLine) return false;
  SendMessageW(text2_, WM_CHAR, character, flags);
  return true;
}

void ChatWindow::enable_bot_menu() {
  EnableMenuItem(menu_bar_, kBotMenuPosition, MF_BYPOSITION | MF_ENABLED);
  DrawMenuBar(hwnd());
}

std::string ChatWindow::take_input_line() {
  const std::string line = narrow(window_text(text2_));
  SetWindowTextW(text2_, L"");
  return line;
}

void ChatWindow::clear_input_line() { SetWindowTextW(text2_, L""); }

void ChatWindow::show_options() { ui_.show_options(); }

void ChatWindow::show_knowledge() { ui_.show_knowledge(engine_); }

void ChatWindow::show_message(std::string_view text) { ui_.show_message(text); }

OptionsView& ChatWindow::options_view() { return ui_.options(); }

void ChatWindow::end_program() { ui_.end_program(); }

void ChatWindow::after_click(HWND button) {
  if (button != mouse_on_) return;
  mouse_on_ = nullptr;
  if (GetFocus() == button) SetFocus(typing_);
}

void ChatWindow::on_command(int id, int code, HWND control) {
  if (control != nullptr && code != BN_CLICKED) return;  // only clicks of the buttons
  if (control != nullptr) after_click(control);
  presenter_.run(command_of(id));
}

LRESULT ChatWindow::on_notify(NMHDR* header) {
  // The first toolbar button's text is its tool tip; the others carry none.
  if (header->code == TTN_GETDISPINFOW && header->idFrom == kIdButton1) {
    static std::wstring tip = from_utf8(kToolButton1Tip);
    reinterpret_cast<NMTTDISPINFOW*>(header)->lpszText = tip.data();
  }
  return 0;
}

void ChatWindow::on_timer(UINT_PTR id) {
  if (id == kFrameTimer) show_pending();
  if (id == kFarewellTimer) ui_.end_program();
  if (id == kTimer1) presenter_.tick();
}

void ChatWindow::on_close() { presenter_.close(); }

void ChatWindow::on_dpi_changed(UINT dpi) { lay_out(dpi); }

bool ChatWindow::on_draw_item(DRAWITEMSTRUCT* item) {
  if (item->CtlID != kIdImage1) return false;
  // The portrait, stretched to fill the box.
  BITMAP size{};
  GetObjectW(portrait_.get(), sizeof size, &size);
  HDC source = CreateCompatibleDC(item->hDC);
  HGDIOBJ old = SelectObject(source, portrait_.get());
  SetStretchBltMode(item->hDC, HALFTONE);
  SetBrushOrgEx(item->hDC, 0, 0, nullptr);
  StretchBlt(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right - item->rcItem.left,
             item->rcItem.bottom - item->rcItem.top, source, 0, 0, size.bmWidth, size.bmHeight,
             SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  return true;
}

HBRUSH ChatWindow::on_control_color(HDC dc, HWND control) {
  if (control != text1_) return nullptr;
  // The locked transcript looks like any text box, not like a disabled one.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  return GetSysColorBrush(COLOR_WINDOW);
}

LRESULT ChatWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_ACTIVATE) return Wnd::handle(message, wparam, lparam);
  // Leaving the window (a message box, the options window, another program)
  // and coming back keeps the focus where it was, as in a dialog.
  if (LOWORD(wparam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(hwnd(), focus)) focus_ = focus;
  } else if (HIWORD(wparam) == 0) {
    SetFocus(focus_ != nullptr && IsWindow(focus_) ? focus_ : typing_);
  }
  return 0;
}

LRESULT CALLBACK ChatWindow::button_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<ChatWindow*>(data);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      self->mouse_on_ = window;
      break;
    case WM_LBUTTONUP: {
      // A press that ends off the button clicks nothing, and gives the focus back too.
      const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
      self->after_click(window);
      return result;
    }
    case WM_CHAR:
      // Reached by Tab, a button takes Space (and Enter); other typing goes
      // on to the input line, which takes the focus, so that the blanks of
      // the line that follows press nothing.
      if (key_target_of(TypedInto::kButton, wparam) == KeyTarget::kInputLineAndFocus) {
        SetFocus(self->text2_);
        SendMessageW(self->text2_, WM_CHAR, wparam, lparam);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, button_proc, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

LRESULT CALLBACK ChatWindow::text_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                       UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<ChatWindow*>(data);
  if (message == WM_GETDLGCODE) {
    LRESULT code = DefSubclassProc(window, message, wparam, lparam);
    const auto* key = reinterpret_cast<const MSG*>(lparam);
    // The transcript lets Tab move on and keeps its selection when it gets the focus.
    if (id == kIdText1) code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_HASSETSEL);
    // Enter is the input line's, also when typed into the transcript, not the window's.
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
      code |= DLGC_WANTMESSAGE;
    }
    return code;
  }
  if (message == WM_SETFOCUS) self->typing_ = window;
  if (id == kIdText2 && message == WM_CHAR && wparam == VK_RETURN) {
    self->presenter_.submit();
    return 0;
  }
  // The transcript is locked: what the user types there would be lost, so it
  // goes on to the input line, and the focus stays where the user put it.
  if (id == kIdText1 && message == WM_CHAR && self->forward_typing(wparam, lparam)) return 0;
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, text_proc, id);
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace ilvea::win32
