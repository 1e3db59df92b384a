#include "win32/options_window.h"

#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include <algorithm>

#include "core/messages.h"
#include "win32/accessible.h"
#include "win32/layout.h"
#include "win32/wide.h"

namespace ilvea::win32 {
namespace {

constexpr wchar_t kClassName[] = L"IlveaForm2";
constexpr wchar_t kPageClassName[] = L"IlveaTabPage";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;  // fixed, close box only
constexpr COLORREF kHelpBackground = RGB(0, 128, 0);
constexpr COLORREF kHelpText = RGB(255, 255, 128);

// The window table's rows.
using Row = ilvea::Control;
using Kind = ControlKind;
constexpr auto& kRows = kOptionsWindowControls;

const wchar_t* class_of(Kind kind) {
  switch (kind) {
    case Kind::kLabel:
    case Kind::kShape:
      return WC_STATICW;
    case Kind::kBox:
    case Kind::kTextArea:
      return WC_EDITW;
    case Kind::kFrame:
    case Kind::kOption:
    case Kind::kButton:
      break;
  }
  return WC_BUTTONW;
}

// The style of a row's control. An option in a disabled frame only shows a
// state: the program sets it, a click does not.
DWORD style_of(const Row& row) {
  const DWORD group = row.new_group ? WS_GROUP : 0;
  switch (row.kind) {
    case Kind::kLabel:
      return SS_LEFT | group;
    case Kind::kShape:
      return SS_OWNERDRAW | group;
    case Kind::kBox:
      return ES_AUTOHSCROLL | WS_TABSTOP | (row.read_only ? ES_READONLY : 0) | group;
    case Kind::kTextArea:
      // A multi-line box wraps its lines instead of scrolling sideways.
      return ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_TABSTOP | group;
    case Kind::kFrame:
      return BS_GROUPBOX | (row.enabled ? 0 : WS_DISABLED) | group;
    case Kind::kOption: {
      const Row* frame = options_control(row.frame);
      const bool shown_only = frame != nullptr && !frame->enabled;
      return WS_TABSTOP | (shown_only ? BS_RADIOBUTTON | WS_DISABLED : BS_AUTORADIOBUTTON) | group;
    }
    case Kind::kButton:
      break;
  }
  return BS_PUSHBUTTON | WS_TABSTOP | group;
}

// A tab's page: a plain window over the tab control's panel that holds the
// tab's controls and passes their notifications on to the options window.
LRESULT CALLBACK page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return SendMessageW(GetParent(page), message, wparam, lparam);
    default:
      return DefWindowProcW(page, message, wparam, lparam);
  }
}

HWND make_page(HWND parent) {
  register_window_class(kPageClassName, page_proc, false);
  return CreateWindowExW(WS_EX_CONTROLPARENT, kPageClassName, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                         0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

OptionsWindow::OptionsWindow() {
  const UINT dpi = system_dpi();
  create(kClassName, from_utf8(kOptionsWindowCaption), kStyle,
         window_frame(kOptionsWindowPlace, kStyle, false, dpi), nullptr);
}

bool OptionsWindow::on_create() {
  // SSTab1: the tab strip with its panel; each tab's controls stand on a page
  // over the panel. Frames stand below the controls inside them.
  tabs_ = make_control(hwnd(), kIdSSTab1, WC_TABCONTROLW, L"",
                       WS_VISIBLE | WS_TABSTOP | TCS_FIXEDWIDTH | TCS_FOCUSNEVER);
  for (int tab = 0; tab < kTabs; ++tab) {
    std::wstring caption = from_utf8(kOptionsTabs[tab].caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    TabCtrl_InsertItem(tabs_, tab, &item);
    pages_[tab] = make_page(hwnd());
  }
  std::vector<HWND> shapes;
  std::vector<HWND> frames;
  for (const Row& row : kRows) {
    const bool box = row.kind == Kind::kBox || row.kind == Kind::kTextArea;
    HWND control = make_control(pages_[row.tab], row.id, class_of(row.kind), from_utf8(row.caption),
                                WS_VISIBLE | style_of(row), box ? WS_EX_CLIENTEDGE : 0);
    controls_.push_back(Control{control, within_window(row), row.font});
    if (row.kind == Kind::kShape) shapes.push_back(control);
    if (row.kind == Kind::kFrame) frames.push_back(control);
    if (row.kind == Kind::kLabel) {
      // A label draws over its neighbours: Label1 overlaps Label3.
      SetWindowLongPtrW(control, GWL_STYLE,
                        GetWindowLongPtrW(control, GWL_STYLE) & ~WS_CLIPSIBLINGS);
      labels_.push_back(control);
    }
    if (row.id == kIdText3) text3_ = control;
  }
  // The drawing order, from the bottom: the tab control, the frames, the
  // labels, the oval, then boxes and buttons. A box or the oval sits above any
  // label that touches it and so is drawn whole (Label5 touches Text4's top
  // border, Label2 Text1's left one, Label7 the oval).
  for (const std::vector<HWND>* group : {&shapes, &labels_, &frames}) {
    for (HWND control : *group) {
      SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
  }
  SetWindowPos(tabs_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  CheckRadioButton(pages_[kBotTab], kIdOption1, kIdOption2, kIdOption2);
  SetWindowTextW(text3_, widen(help_text()).c_str());
  help_background_ = Brush(CreateSolidBrush(kHelpBackground));

  lay_out(window_dpi(hwnd()));
  TabCtrl_SetCurSel(tabs_, kHelpTab);
  show_tab(kHelpTab);
  describe_controls(hwnd());
  return true;
}

void OptionsWindow::lay_out(UINT dpi) {
  fonts_ = {make_font(FontKind::kWindow, dpi), make_font(FontKind::kText, dpi),
            make_font(FontKind::kScript, dpi), make_font(FontKind::kHelp, dpi)};
  SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[0].get()), FALSE);
  place_control(tabs_, kSSTab1, dpi);
  TabCtrl_SetItemSize(tabs_, pixels(kSSTab1.width, dpi) / kTabs - 1, pixels(kTabStripTwips, dpi));
  // The pages cover the panel under the tab strip.
  RECT panel = pixels(kSSTab1, dpi);
  TabCtrl_AdjustRect(tabs_, FALSE, &panel);
  for (HWND page : pages_) {
    SetWindowPos(page, HWND_TOP, panel.left, panel.top, panel.right - panel.left,
                 panel.bottom - panel.top, SWP_NOACTIVATE);
  }
  for (const Control& control : controls_) {
    SendMessageW(control.hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(fonts_[static_cast<int>(control.font)].get()), FALSE);
    RECT where = pixels(control.place, dpi);
    OffsetRect(&where, -panel.left, -panel.top);
    SetWindowPos(control.hwnd, nullptr, where.left, where.top, where.right - where.left,
                 where.bottom - where.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  fit_client(hwnd(), kOptionsWindowPlace, dpi);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void OptionsWindow::show_tab(int tab) {
  for (int page = 0; page < kTabs; ++page) {
    ShowWindow(pages_[page], page == tab ? SW_SHOWNA : SW_HIDE);
  }
}

void OptionsWindow::show() {
  ShowWindow(hwnd(), SW_SHOW);
  SetForegroundWindow(hwnd());
}

bool OptionsWindow::bot_mode() const {
  return IsDlgButtonChecked(pages_[kBotTab], kIdOption1) == BST_CHECKED;
}

void OptionsWindow::show_bot_mode(bool on) {
  CheckRadioButton(pages_[kBotTab], kIdOption1, kIdOption2, on ? kIdOption1 : kIdOption2);
}

void OptionsWindow::show_outgoing_text(std::string_view text) {
  SetDlgItemTextW(pages_[kBotTab], kIdText4, widen(text).c_str());
}

void OptionsWindow::on_command(int id, int code, HWND) {
  if (id == kIdGoOn && code == BN_CLICKED) ShowWindow(hwnd(), SW_HIDE);
}

LRESULT OptionsWindow::on_notify(NMHDR* header) {
  if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE)
    show_tab(TabCtrl_GetCurSel(tabs_));
  return 0;
}

void OptionsWindow::on_dpi_changed(UINT dpi) { lay_out(dpi); }

bool OptionsWindow::on_draw_item(DRAWITEMSTRUCT* item) {
  if (item->CtlID != kIdShape1) return false;
  // Shape1: an oval outline, not filled: Label7 below it shows through.
  HGDIOBJ pen = SelectObject(item->hDC, GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(item->hDC, GetStockObject(NULL_BRUSH));
  Ellipse(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom);
  SelectObject(item->hDC, brush);
  SelectObject(item->hDC, pen);
  return true;
}

HBRUSH OptionsWindow::on_control_color(HDC dc, HWND control) {
  // Labels are transparent: the one that overlaps the next still lets it show.
  if (std::find(labels_.begin(), labels_.end(), control) != labels_.end()) {
    SetBkMode(dc, TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  if (control != text3_) return nullptr;
  SetTextColor(dc, kHelpText);
  SetBkColor(dc, kHelpBackground);
  return help_background_.get();
}

}  // namespace ilvea::win32
