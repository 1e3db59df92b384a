// A thin base for the program's windows: it registers a class, keeps `this`
// with the window handle and hands messages to named handlers. Also the few
// things every window shares: handles that delete themselves, the DPI and the
// one conversion from twips to pixels.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "app/window_table.h"

namespace ilvea::win32 {

/// A GDI object (font, brush, bitmap) that is deleted with its owner.
template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() { reset(); }

  void reset(Handle handle = nullptr) {
    if (handle_ != nullptr) DeleteObject(handle_);
    handle_ = handle;
  }
  Handle get() const { return handle_; }

 private:
  Handle handle_ = nullptr;
};

using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Bitmap = GdiObject<HBITMAP>;

/// An icon that is destroyed with its owner.
class Icon {
 public:
  Icon() = default;
  explicit Icon(HICON icon) : icon_(icon) {}
  Icon(Icon&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}
  Icon& operator=(Icon&& other) noexcept {
    if (icon_ != nullptr) DestroyIcon(icon_);
    icon_ = std::exchange(other.icon_, nullptr);
    return *this;
  }
  Icon(const Icon&) = delete;
  Icon& operator=(const Icon&) = delete;
  ~Icon() {
    if (icon_ != nullptr) DestroyIcon(icon_);
  }
  HICON get() const { return icon_; }

 private:
  HICON icon_ = nullptr;
};

/// Dots per inch at which everything is laid out when Windows says nothing else.
inline constexpr UINT kBaseDpi = 96;

/// Twips in pixels at `dpi`: the one conversion of the program.
int pixels(int twips, UINT dpi);
RECT pixels(const Twips& place, UINT dpi);
/// Points (of a font) in pixels at `dpi`.
int point_pixels(double points, UINT dpi);

/// The DPI of a window (of the system before Windows 10's per-window DPI).
UINT window_dpi(HWND window);
/// The DPI of the system (of the primary screen).
UINT system_dpi();

/// Registers the window class `name` once, with `procedure`, an arrow cursor, the
/// dialog background and, when given, the program's icon.
void register_window_class(const wchar_t* name, WNDPROC procedure, bool with_icon);

/// A font of the first of `families` (a list ending with nullptr) that is
/// installed, else the system's dialog font; `points` at `dpi`.
Font make_font(const wchar_t* const* families, double points, UINT dpi, bool bold = false,
               bool italic = false);

/// Creates a child control of `parent`, hidden until placed unless `style` says WS_VISIBLE.
HWND make_control(HWND parent, int id, const wchar_t* class_name, const std::wstring& text,
                  DWORD style, DWORD extended_style = 0);
/// Moves a child control to `place` (twips within its parent's client area) at `dpi`.
void place_control(HWND control, const Twips& place, UINT dpi);

/// The frame of a top-level window whose client area is `client` twips wide and
/// high, at `left`, `top` twips on the screen, with `style` and a menu bar or not.
RECT window_frame(const Twips& client, DWORD style, bool has_menu, UINT dpi);
/// Makes the client area of `window` exactly `client` (the menu bar may wrap).
void fit_client(HWND window, const Twips& client, UINT dpi);

/// The text of a window, as UTF-16.
std::wstring window_text(HWND window);

class Wnd {
 public:
  Wnd() = default;
  Wnd(const Wnd&) = delete;
  Wnd& operator=(const Wnd&) = delete;
  virtual ~Wnd();

  HWND hwnd() const { return hwnd_; }

 protected:
  /// Creates the top-level window of class `class_name` (registered on first use).
  bool create(const wchar_t* class_name, const std::wstring& caption, DWORD style, RECT frame,
              HMENU menu);

  /// The message handlers; each returns true when it handled the message.
  virtual bool on_create() { return true; }
  virtual void on_command(int /*id*/, int /*code*/, HWND /*control*/) {}
  virtual LRESULT on_notify(NMHDR* /*header*/) { return 0; }
  virtual void on_timer(UINT_PTR /*id*/) {}
  virtual void on_close() { DestroyWindow(hwnd_); }
  virtual void on_destroy() {}
  virtual void on_dpi_changed(UINT /*dpi*/) {}
  virtual bool on_draw_item(DRAWITEMSTRUCT* /*item*/) { return false; }
  /// WM_CTLCOLOR...: a brush for `control`, or nullptr for the default.
  virtual HBRUSH on_control_color(HDC /*dc*/, HWND /*control*/) { return nullptr; }

  virtual LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
};

/// Runs every waiting message of the thread and returns; keyboard navigation
/// (Tab between controls) works as in a dialog. Returns false once WM_QUIT
/// has come; it is then posted again for the outer loop.
bool run_waiting_messages();

}  // namespace ilvea::win32
