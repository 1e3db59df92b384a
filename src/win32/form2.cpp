#include "win32/form2.h"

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
constexpr int kBotTab = 1;                                         // "mIRC Bot"
constexpr int kHelpTab = 2;                                        // "Istruzioni"
constexpr COLORREF kHelpBackground = RGB(0, 128, 0);
constexpr COLORREF kHelpText = RGB(255, 255, 128);

constexpr const wchar_t* kTabCaptions[] = {L"Ilvea", L"mIRC Bot", L"Istruzioni", L"Voce"};

// The kinds of control, each with its window class and usual style.
enum class Kind { kLabel, kFrame, kBox, kButton, kShape };

const wchar_t* class_of(Kind kind) {
  switch (kind) {
    case Kind::kLabel:
    case Kind::kShape:
      return WC_STATICW;
    case Kind::kBox:
      return WC_EDITW;
    case Kind::kFrame:
    case Kind::kButton:
      break;
  }
  return WC_BUTTONW;
}

DWORD style_of(Kind kind) {
  switch (kind) {
    case Kind::kLabel:
      return SS_LEFT;
    case Kind::kShape:
      return SS_OWNERDRAW;
    case Kind::kBox:
      return ES_AUTOHSCROLL | WS_TABSTOP;
    case Kind::kFrame:
      return BS_GROUPBOX;
    case Kind::kButton:
      break;
  }
  return WS_TABSTOP;
}

constexpr DWORD kOption = BS_AUTORADIOBUTTON;
constexpr int kNoFrame = 0;

// One control of a tab: a control in a frame is placed relative to the frame,
// any other relative to the tabbed control's top-left corner.
struct Row {
  int id;
  int tab;
  int frame;
  Twips place;
  Kind kind;
  DWORD style;  // beside the kind's usual one
  const wchar_t* text;
  FontKind font;
};

// One row a control, as the table reads.
// clang-format off
const Row kRows[] = {
    {kIdLabel1, 0, kNoFrame, {120, 840, 2055, 615}, Kind::kLabel, 0, L"Ilvea", FontKind::kScript},
    {kIdLabel3, 0, kNoFrame, {120, 1320, 1815, 375}, Kind::kLabel, 0, L"Lentezza risposta", FontKind::kText},
    {kIdForm2Text2, 0, kNoFrame, {2160, 1320, 2175, 375}, Kind::kBox, 0, L"100", FontKind::kWindow},
    {kIdFrame3, 0, kNoFrame, {120, 1920, 5055, 975}, Kind::kFrame, 0, L"Colori", FontKind::kText},
    {kIdLabel4, 0, kIdFrame3, {120, 360, 1935, 375}, Kind::kLabel, 0, L"Background", FontKind::kText},
    {kIdText6, 0, kIdFrame3, {2160, 360, 2535, 375}, Kind::kBox, ES_READONLY, L"BIANCO", FontKind::kWindow},
    // "Generale" is disabled: only the bot menu changes bot mode; this shows it.
    {kIdFrame2, 1, kNoFrame, {120, 840, 2175, 1335}, Kind::kFrame, WS_DISABLED, L"Generale", FontKind::kText},
    {kIdOption1, 1, kIdFrame2, {120, 360, 1695, 375}, Kind::kButton, BS_RADIOBUTTON | WS_GROUP | WS_DISABLED, L"mIRC Bot Attivato", FontKind::kWindow},
    {kIdOption2, 1, kIdFrame2, {120, 720, 1935, 375}, Kind::kButton, BS_RADIOBUTTON | WS_DISABLED, L"mIRC Bot Disattivato", FontKind::kWindow},
    {kIdFrame1, 1, kNoFrame, {2520, 1080, 4935, 855}, Kind::kFrame, WS_GROUP, L"DDE Server", FontKind::kText},
    {kIdLabel2, 1, kIdFrame1, {120, 360, 2175, 375}, Kind::kLabel, 0, L"Nome del Server DDE", FontKind::kText},
    {kIdForm2Text1, 1, kIdFrame1, {2280, 240, 2535, 375}, Kind::kBox, 0, L"mIRC", FontKind::kText},
    {kIdFrame5, 1, kNoFrame, {120, 2280, 7335, 2175}, Kind::kFrame, 0, L"Gestione Link DDE", FontKind::kText},
    {kIdLabel5, 1, kIdFrame5, {120, 360, 2295, 375}, Kind::kLabel, 0, L"Testo in uscita", FontKind::kText},
    {kIdText4, 1, kIdFrame5, {120, 720, 7095, 375}, Kind::kBox, 0, L"", FontKind::kWindow},
    {kIdLabel6, 1, kIdFrame5, {120, 1200, 2055, 255}, Kind::kLabel, 0, L"Testo in entrata", FontKind::kText},
    {kIdText5, 1, kIdFrame5, {120, 1560, 7095, 375}, Kind::kBox, 0, L"", FontKind::kWindow},
    {kIdText3, 2, kNoFrame, {120, 840, 7455, 4815}, Kind::kBox, ES_MULTILINE | ES_READONLY | WS_VSCROLL, L"", FontKind::kHelp},
    {kIdFrame4, 3, kNoFrame, {120, 840, 7335, 3735}, Kind::kFrame, 0, L"Voce di Ilvea", FontKind::kWindow},
    {kIdOption3, 3, kIdFrame4, {240, 360, 2055, 375}, Kind::kButton, kOption | WS_GROUP, L"Attiva", FontKind::kWindow},
    {kIdOption4, 3, kIdFrame4, {240, 720, 1935, 375}, Kind::kButton, kOption, L"Disattiva", FontKind::kWindow},
    {kIdShape1, 3, kIdFrame4, {2160, 960, 2535, 1335}, Kind::kShape, WS_GROUP, L"", FontKind::kWindow},
    {kIdLabel7, 3, kIdFrame4, {2280, 1440, 2175, 495}, Kind::kLabel, 0, L"Ilvea parla solo a lettere...vi assicuro che \u00e8 uno strazio...", FontKind::kWindow},
    {kIdGoOn, 3, kNoFrame, {6240, 5040, 1335, 615}, Kind::kButton, BS_PUSHBUTTON | WS_GROUP, L"GO ON!", FontKind::kWindow},
};
// clang-format on

Twips within_window(const Row& row) {
  Twips place = row.place;
  place.left += kSSTab1.left;
  place.top += kSSTab1.top;
  if (row.frame != kNoFrame) {
    for (const Row& frame : kRows) {
      if (frame.id != row.frame) continue;
      place.left += frame.place.left;
      place.top += frame.place.top;
    }
  }
  return place;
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

Form2::Form2() {
  const UINT dpi = system_dpi();
  create(kClassName, L"Opzioni", kStyle, window_frame(kForm2Place, kStyle, false, dpi), nullptr);
}

bool Form2::on_create() {
  // SSTab1: the tab strip with its panel; each tab's controls stand on a page
  // over the panel. Frames stand below the controls inside them.
  tabs_ = make_control(hwnd(), kIdSSTab1, WC_TABCONTROLW, L"",
                       WS_VISIBLE | WS_TABSTOP | TCS_FIXEDWIDTH | TCS_FOCUSNEVER);
  for (int tab = 0; tab < kTabs; ++tab) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(kTabCaptions[tab]);
    TabCtrl_InsertItem(tabs_, tab, &item);
    pages_[tab] = make_page(hwnd());
  }
  std::vector<HWND> shapes;
  std::vector<HWND> frames;
  for (const Row& row : kRows) {
    const DWORD extended = row.kind == Kind::kBox ? WS_EX_CLIENTEDGE : 0;
    DWORD style = WS_VISIBLE | style_of(row.kind) | row.style;
    // A multi-line box wraps its lines instead of scrolling sideways.
    if (row.kind == Kind::kBox && (row.style & ES_MULTILINE) != 0) style &= ~ES_AUTOHSCROLL;
    HWND control =
        make_control(pages_[row.tab], row.id, class_of(row.kind), row.text, style, extended);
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

void Form2::lay_out(UINT dpi) {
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
  fit_client(hwnd(), kForm2Place, dpi);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void Form2::show_tab(int tab) {
  for (int page = 0; page < kTabs; ++page) {
    ShowWindow(pages_[page], page == tab ? SW_SHOWNA : SW_HIDE);
  }
}

void Form2::show() {
  ShowWindow(hwnd(), SW_SHOW);
  SetForegroundWindow(hwnd());
}

bool Form2::bot_mode() const {
  return IsDlgButtonChecked(pages_[kBotTab], kIdOption1) == BST_CHECKED;
}

void Form2::set_bot_mode(bool on) {
  CheckRadioButton(pages_[kBotTab], kIdOption1, kIdOption2, on ? kIdOption1 : kIdOption2);
}

void Form2::set_outgoing_text(std::string_view text) {
  SetDlgItemTextW(pages_[kBotTab], kIdText4, widen(text).c_str());
}

void Form2::on_command(int id, int code, HWND) {
  if (id == kIdGoOn && code == BN_CLICKED) ShowWindow(hwnd(), SW_HIDE);
}

LRESULT Form2::on_notify(NMHDR* header) {
  if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE)
    show_tab(TabCtrl_GetCurSel(tabs_));
  return 0;
}

void Form2::on_dpi_changed(UINT dpi) { lay_out(dpi); }

bool Form2::on_draw_item(DRAWITEMSTRUCT* item) {
  if (item->CtlID != kIdShape1) return false;
  // Shape1: an oval outline, not filled: Label7 below it shows through.
  HGDIOBJ pen = SelectObject(item->hDC, GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(item->hDC, GetStockObject(NULL_BRUSH));
  Ellipse(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom);
  SelectObject(item->hDC, brush);
  SelectObject(item->hDC, pen);
  return true;
}

HBRUSH Form2::on_control_color(HDC dc, HWND control) {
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
