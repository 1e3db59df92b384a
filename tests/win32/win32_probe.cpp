// Looks into the running Ilvea windows from outside, as a test's eyes: where
// the windows and their controls are, what the controls hold, which tab and
// which option button are selected, and the state of the menu bar. Texts are
// printed as UTF-8, exactly as the controls hold them.
//
//   win32_probe wait SECONDS      waits until the chat window is shown
//   win32_probe gone SECONDS      waits until no Ilvea window is left
//   win32_probe rects             the client areas and the controls' places
//   win32_probe text ID           the text of the control ID
//   win32_probe checked ID        1 if the option button ID is selected
//   win32_probe first ID          the first line the multi-line box ID shows
//   win32_probe tab               the options window's selected tab (0 to 3)
//   win32_probe options           "shown", "hidden" or "none"
//   win32_probe message           the text of the open message box
//   win32_probe ok                presses OK on the open message box
//   win32_probe popup             "open" while a menu is open, else "closed"
//   win32_probe focus             the identifier of the control with the keyboard
//                                 focus in the chat window's thread (0: none)
//   win32_probe quit              closes the chat window as its close box does
//   win32_probe frame FORM        FORM's window, frame and all: left, top, width, height
//   win32_probe close FORM        where FORM's close box is ("Form1" or "Form2")
//   win32_probe named ID [ITEM]   what a screen reader reads of control ID (or of
//                                 its item ITEM, from 1): name, then description
//   win32_probe above ID OTHER    whether control ID is drawn above OTHER, its
//                                 sibling (exit 0), or below it (exit 1)
//   win32_probe exit              closes the chat window as its close box does and
//                                 prints the milliseconds until its process has ended
#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>
#include <fcntl.h>
#include <io.h>
#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HWND form(const wchar_t* name) {
  return FindWindowW(std::wcscmp(name, L"Form2") == 0 ? L"IlveaForm2" : L"IlveaForm1", nullptr);
}

struct Search {
  int id;
  HWND found;
};

BOOL CALLBACK find_child(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (GetDlgCtrlID(child) != search->id) return TRUE;
  search->found = child;
  return FALSE;
}

// The control with identifier `id` in either window, at any depth.
HWND control(int id) {
  for (const wchar_t* name : {L"Form1", L"Form2"}) {
    HWND window = form(name);
    if (window == nullptr) continue;
    Search search{id, nullptr};
    EnumChildWindows(window, find_child, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
  }
  return nullptr;
}

void print_utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

BOOL CALLBACK print_child(HWND child, LPARAM top) {
  RECT place;
  GetWindowRect(child, &place);
  MapWindowPoints(nullptr, reinterpret_cast<HWND>(top), reinterpret_cast<POINT*>(&place), 2);
  if (GetDlgCtrlID(child) != 0) {
    std::printf("%d %ld %ld %ld %ld %d\n", GetDlgCtrlID(child), place.left, place.top,
                place.right - place.left, place.bottom - place.top, IsWindowVisible(child) ? 1 : 0);
  }
  return TRUE;
}

void print_rects() {
  for (const wchar_t* name : {L"Form1", L"Form2"}) {
    HWND window = form(name);
    if (window == nullptr) continue;
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("%ls %ld %ld %ld %ld %d\n", name, origin.x, origin.y, client.right, client.bottom,
                IsWindowVisible(window) ? 1 : 0);
    EnumChildWindows(window, print_child, reinterpret_cast<LPARAM>(window));
  }
}

// What a screen reader reads of `control` (its item `item`, or itself for 0).
bool print_accessible(HWND control, LONG item) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&object)))) {
    return false;
  }
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = item;
  BSTR name = nullptr;
  BSTR description = nullptr;
  const bool read = SUCCEEDED(object->get_accName(child, &name)) &&
                    SUCCEEDED(object->get_accDescription(child, &description));
  print_utf8(std::wstring(name != nullptr ? name : L"") + L"\n" +
             std::wstring(description != nullptr ? description : L"") + L"\n");
  SysFreeString(name);
  SysFreeString(description);
  object->Release();
  return read;
}

// Closes the chat window as its close box does; the milliseconds until its
// process has ended, or -1 when it has not within ten seconds.
long long time_exit() {
  HWND window = form(L"Form1");
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (window == nullptr || process == nullptr) return -1;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  const bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  QueryPerformanceCounter(&end);
  CloseHandle(process);
  return ended ? (end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart : -1;
}

bool wait_for(bool (*done)(), int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

bool chat_shown() {
  HWND window = form(L"Form1");
  return window != nullptr && IsWindowVisible(window);
}

bool all_gone() { return form(L"Form1") == nullptr && form(L"Form2") == nullptr; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  _setmode(_fileno(stdout), _O_BINARY);  // line ends as the controls hold them
  const std::wstring command = argv[1];
  const wchar_t* argument = argc > 2 ? argv[2] : L"0";
  if (command == L"wait") return wait_for(chat_shown, _wtoi(argument)) ? 0 : 1;
  if (command == L"gone") return wait_for(all_gone, _wtoi(argument)) ? 0 : 1;
  if (command == L"rects") {
    print_rects();
    return 0;
  }
  if (command == L"text" || command == L"checked" || command == L"first") {
    HWND found = control(_wtoi(argument));
    if (found == nullptr) return 1;
    if (command == L"checked") {
      std::printf("%d\n", SendMessageW(found, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
      return 0;
    }
    if (command == L"first") {
      std::printf("%d\n", static_cast<int>(SendMessageW(found, EM_GETFIRSTVISIBLELINE, 0, 0)));
      return 0;
    }
    // WM_GETTEXT itself: GetWindowText does not ask another process's control.
    std::wstring text(static_cast<std::size_t>(SendMessageW(found, WM_GETTEXTLENGTH, 0, 0)) + 1,
                      L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(found, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    print_utf8(text);
    return 0;
  }
  if (command == L"tab") {
    HWND tabs = FindWindowExW(form(L"Form2"), nullptr, WC_TABCONTROLW, nullptr);
    if (tabs == nullptr) return 1;
    std::printf("%d\n", static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)));
    return 0;
  }
  if (command == L"options") {
    HWND window = form(L"Form2");
    std::puts(window == nullptr ? "none" : IsWindowVisible(window) ? "shown" : "hidden");
    return 0;
  }
  if (command == L"message") {
    // The text of an open message box: the dialog titled "Ilvea", its static text.
    HWND box = FindWindowW(L"#32770", L"Ilvea");
    if (box == nullptr) return 1;
    HWND text = GetDlgItem(box, 0xFFFF);
    std::wstring shown(512, L'\0');
    shown.resize(static_cast<std::size_t>(
        SendMessageW(text, WM_GETTEXT, shown.size(), reinterpret_cast<LPARAM>(shown.data()))));
    print_utf8(shown);
    return 0;
  }
  if (command == L"ok") {
    // Presses OK on the open message box, as Enter or a click does.
    HWND box = FindWindowW(L"#32770", L"Ilvea");
    return box != nullptr && PostMessageW(box, WM_COMMAND, IDOK, 0) ? 0 : 1;
  }
  if (command == L"quit") {
    // Closes the chat window as its close box does.
    return PostMessageW(form(L"Form1"), WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (command == L"named") {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND found = control(_wtoi(argument));
    return found != nullptr && print_accessible(found, argc > 3 ? _wtoi(argv[3]) : CHILDID_SELF)
               ? 0
               : 1;
  }
  if (command == L"exit") {
    const long long took = time_exit();
    std::printf("%lld\n", took);
    return took < 0 ? 1 : 0;
  }
  if (command == L"above") {
    // Siblings go from the top of the drawing order down.
    HWND found = control(_wtoi(argument));
    HWND other = argc > 3 ? control(_wtoi(argv[3])) : nullptr;
    if (found == nullptr || other == nullptr || GetParent(found) != GetParent(other)) return 2;
    for (HWND below = GetWindow(found, GW_HWNDNEXT); below != nullptr;
         below = GetWindow(below, GW_HWNDNEXT)) {
      if (below == other) return 0;
    }
    return 1;
  }
  if (command == L"popup") {
    // Whether a menu is open: its window has the class of menus.
    HWND menu = FindWindowW(L"#32768", nullptr);
    std::puts(menu != nullptr && IsWindowVisible(menu) ? "open" : "closed");
    return 0;
  }
  if (command == L"focus") {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    HWND window = form(L"Form1");
    if (window == nullptr ||
        !GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread)) {
      return 1;
    }
    std::printf("%d\n", thread.hwndFocus != nullptr ? GetDlgCtrlID(thread.hwndFocus) : 0);
    return 0;
  }
  if (command == L"frame") {
    RECT frame;
    if (!GetWindowRect(form(argument), &frame)) return 1;
    std::printf("%ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left,
                frame.bottom - frame.top);
    return 0;
  }
  if (command == L"front") {
    // Brings a window to the front, as a click on its caption would, and
    // waits until it is there: a click meant for it must not land on another.
    HWND window = form(argument);
    if (window == nullptr) return 1;
    for (int i = 0; i < 40 && GetForegroundWindow() != window; ++i) {
      SetForegroundWindow(window);
      Sleep(50);
    }
    return GetForegroundWindow() == window ? 0 : 1;
  }
  if (command == L"close") {
    // The close box is the last of the caption's buttons, at its right end.
    RECT frame;
    if (!GetWindowRect(form(argument), &frame)) return 1;
    const int border = GetSystemMetrics(SM_CXFIXEDFRAME);
    std::printf("%ld %ld\n", frame.right - border - GetSystemMetrics(SM_CXSIZE) / 2,
                frame.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
    return 0;
  }
  return 2;
}
