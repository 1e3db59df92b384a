#include "win32/wnd.h"

#include <cmath>

namespace ilvea::win32 {
namespace {

constexpr int kTwipsPerInch = 1440;
constexpr double kPointsPerInch = 72.0;

// Windows 10's per-window DPI calls, looked up so that older systems still
// start (at the system's DPI).
template <typename Function>
Function user32_function(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int CALLBACK note_family(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool installed(const wchar_t* family) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, family, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, note_family, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

}  // namespace

int pixels(int twips, UINT dpi) { return MulDiv(twips, static_cast<int>(dpi), kTwipsPerInch); }

RECT pixels(const Twips& place, UINT dpi) {
  const int left = pixels(place.left, dpi);
  const int top = pixels(place.top, dpi);
  return RECT{left, top, left + pixels(place.width, dpi), top + pixels(place.height, dpi)};
}

int point_pixels(double points, UINT dpi) {
  return static_cast<int>(std::lround(points * dpi / kPointsPerInch));
}

UINT window_dpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get_dpi = user32_function<GetDpiForWindowFn>("GetDpiForWindow");
  if (get_dpi != nullptr && window != nullptr) {
    if (const UINT dpi = get_dpi(window); dpi != 0) return dpi;
  }
  return system_dpi();
}

UINT system_dpi() {
  using GetDpiForSystemFn = UINT(WINAPI*)();
  static const auto get_dpi = user32_function<GetDpiForSystemFn>("GetDpiForSystem");
  if (get_dpi != nullptr) return get_dpi();
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

Font make_font(const wchar_t* const* families, double points, UINT dpi, bool bold, bool italic) {
  LOGFONTW font{};
  for (const wchar_t* const* family = families; *family != nullptr; ++family) {
    if (installed(*family)) {
      wcsncpy(font.lfFaceName, *family, LF_FACESIZE - 1);
      break;
    }
  }
  if (font.lfFaceName[0] == L'\0') {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    wcsncpy(font.lfFaceName, metrics.lfMessageFont.lfFaceName, LF_FACESIZE - 1);
  }
  font.lfHeight = -point_pixels(points, dpi);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = italic ? TRUE : FALSE;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  return Font(CreateFontIndirectW(&font));
}

HWND make_control(HWND parent, int id, const wchar_t* class_name, const std::wstring& text,
                  DWORD style, DWORD extended_style) {
  return CreateWindowExW(extended_style, class_name, text.c_str(),
                         WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

void place_control(HWND control, const Twips& place, UINT dpi) {
  const RECT where = pixels(place, dpi);
  SetWindowPos(control, nullptr, where.left, where.top, where.right - where.left,
               where.bottom - where.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT window_frame(const Twips& client, DWORD style, bool has_menu, UINT dpi) {
  RECT frame = pixels(client, dpi);
  using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = user32_function<AdjustFn>("AdjustWindowRectExForDpi");
  if (adjust != nullptr) {
    adjust(&frame, style, has_menu, 0, dpi);
  } else {
    AdjustWindowRectEx(&frame, style, has_menu, 0);
  }
  // The frame is placed so that its top-left corner is where the window stands.
  OffsetRect(&frame, pixels(client.left, dpi) - frame.left, pixels(client.top, dpi) - frame.top);
  return frame;
}

void fit_client(HWND window, const Twips& client, UINT dpi) {
  RECT inside, outside;
  GetClientRect(window, &inside);
  GetWindowRect(window, &outside);
  const int extra_width = pixels(client.width, dpi) - (inside.right - inside.left);
  const int extra_height = pixels(client.height, dpi) - (inside.bottom - inside.top);
  if (extra_width == 0 && extra_height == 0) return;
  SetWindowPos(window, nullptr, 0, 0, outside.right - outside.left + extra_width,
               outside.bottom - outside.top + extra_height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring window_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

Wnd::~Wnd() {
  if (hwnd_ != nullptr) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void register_window_class(const wchar_t* name, WNDPROC procedure, bool with_icon) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  if (GetClassInfoExW(instance, name, &window_class)) return;
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = name;
  if (with_icon) window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  RegisterClassExW(&window_class);
}

bool Wnd::create(const wchar_t* class_name, const std::wstring& caption, DWORD style, RECT frame,
                 HMENU menu) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  register_window_class(class_name, window_proc, true);
  CreateWindowExW(0, class_name, caption.c_str(), style, frame.left, frame.top,
                  frame.right - frame.left, frame.bottom - frame.top, nullptr, menu, instance,
                  this);
  return hwnd_ != nullptr;
}

LRESULT CALLBACK Wnd::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Wnd*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Wnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->handle(message, wparam, lparam);
}

LRESULT Wnd::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      return on_create() ? 0 : -1;
    case WM_COMMAND:
      on_command(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_NOTIFY:
      return on_notify(reinterpret_cast<NMHDR*>(lparam));
    case WM_TIMER:
      on_timer(wparam);
      return 0;
    case WM_CLOSE:
      on_close();
      return 0;
    case WM_DESTROY:
      on_destroy();
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      on_dpi_changed(HIWORD(wparam));
      return 0;
    }
    case WM_DRAWITEM:
      if (on_draw_item(reinterpret_cast<DRAWITEMSTRUCT*>(lparam))) return TRUE;
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      if (HBRUSH brush =
              on_control_color(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

bool run_waiting_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    HWND top = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (top != nullptr && IsDialogMessageW(top, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

}  // namespace ilvea::win32
