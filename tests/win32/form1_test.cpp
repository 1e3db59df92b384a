// The chat window in this process, over the engine and an in-memory world:
// typing into the transcript, the transcript's frames and its view, and what
// screen readers are told of the controls.
#include <windows.h>

#include "win32/chat_window.h"
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../core/fake_env.h"
#include "core/engine.h"
#include "win32/accessible.h"
#include "win32/layout.h"
#include "win32/wide.h"
#include "win32/win32_ui.h"

namespace ilvea::win32 {
namespace {

// 600 words: a reply of some 4,300 characters that needs the scroll bar.
std::string long_sentence() {
  std::string sentence;
  for (int i = 0; i < 600; ++i) sentence += "parola ";
  return sentence + "lunga";
}

// The in-memory world with a hook in the voice, called after each letter.
class VoiceEnv : public testing::FakeEnv {
 public:
  std::function<void()> on_speak;
  Status speak(std::string_view sib) override {
    if (on_speak) on_speak();
    return FakeEnv::speak(sib);
  }
};

class Form1Test : public ::testing::Test {
 protected:
  explicit Form1Test(std::string knowledge = long_sentence() + " . \r\n") {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    env.files[AppFile::kKnowledge] = std::move(knowledge);
    ui.set_window(&window);
    window.show();
    EXPECT_TRUE(engine.start_up("C:\\ilvea").ok());
    settle();
  }
  ~Form1Test() override {
    ui.end_program();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    CoUninitialize();
  }

  HWND child(int id) const { return GetDlgItem(window.hwnd(), id); }
  HWND text1() const { return child(kIdText1); }
  HWND text2() const { return child(kIdText2); }
  std::string shown() const { return narrow(window_text(text1())); }
  // Runs the waiting messages and whatever waits for its frame.
  void settle() {
    run_waiting_messages();
    window.show_pending();
  }
  // Keys as the keyboard gives them to the focused transcript: characters,
  // and Enter as a key press that goes through the window's key handling.
  void type_into_transcript(const std::wstring& keys) {
    for (const wchar_t key : keys) {
      if (key == L'\r') {
        PostMessageW(text1(), WM_KEYDOWN, VK_RETURN, 1);
      } else {
        PostMessageW(text1(), WM_CHAR, key, 1);
      }
      run_waiting_messages();
    }
  }
  // Keys as the keyboard gives them, each to the control that has the focus
  // when it is pressed: Enter and Space as key presses (the window's key
  // handling makes their characters), the others as characters.
  void type_at_focus(const std::wstring& keys) {
    for (const wchar_t key : keys) {
      HWND focus = GetFocus();
      ASSERT_NE(focus, nullptr);
      if (key == L'\r' || key == L' ') {
        const WPARAM code = key == L'\r' ? VK_RETURN : VK_SPACE;
        PostMessageW(focus, WM_KEYDOWN, code, 1);
        PostMessageW(focus, WM_KEYUP, code, 0xC0000001);
      } else {
        PostMessageW(focus, WM_CHAR, key, 1);
      }
      settle();
    }
  }
  // A click of the left mouse button in the middle of a control.
  void click(HWND control) {
    RECT inside;
    GetClientRect(control, &inside);
    const LPARAM at = MAKELPARAM(inside.right / 2, inside.bottom / 2);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
    settle();
  }
  int first_visible_line() const {
    return static_cast<int>(SendMessageW(text1(), EM_GETFIRSTVISIBLELINE, 0, 0));
  }
  int last_line() const {
    return static_cast<int>(SendMessageW(text1(), EM_GETLINECOUNT, 0, 0)) - 1;
  }
  bool last_line_visible() const {
    RECT inside;
    GetClientRect(text1(), &inside);
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(text1()));
    const LRESULT where = SendMessageW(text1(), EM_POSFROMCHAR, end > 0 ? end - 1 : 0, 0);
    return where != -1 && static_cast<short>(HIWORD(where)) < inside.bottom;
  }

  VoiceEnv env;
  Win32Ui ui;
  Engine engine{env, ui};
  ChatWindow window{engine, ui};
};

const std::string kStartLines = ">caricamento database...\r\n>Ilvea connected\r\n>";

// Focus starts in the locked transcript; what is typed there reaches the input
// line, Enter sends it, and the focus stays where it was.
TEST_F(Form1Test, TypingIntoTheTranscriptReachesTheInputLine) {
  ASSERT_EQ(GetFocus(), text1());
  struct Case {
    const char* name;
    std::wstring keys;
    std::wstring input;  // what the input line holds afterwards
  };
  const Case cases[] = {
      {"letters and accents", L"caff\u00e8 ", L"caff\u00e8 "},
      {"Backspace", L"x\b", L"caff\u00e8 "},
      {"control characters (Ctrl+A, Ctrl+Backspace, Escape) stay", L"\x01\x7f\x1b", L"caff\u00e8 "},
      {"AltGr letters", L"@#", L"caff\u00e8 @#"},
  };
  for (const Case& c : cases) {
    type_into_transcript(c.keys);
    EXPECT_EQ(window_text(text2()), c.input) << c.name;
  }
  EXPECT_EQ(shown(), kStartLines);
  type_into_transcript(L"\r");
  settle();
  EXPECT_EQ(window_text(text2()), L"");
  EXPECT_EQ(engine.transcript().substr(0, kStartLines.size() + 10),
            kStartLines + "caff\xE8 @#\r\n");
  EXPECT_EQ(shown(), engine.transcript());
  EXPECT_EQ(GetFocus(), text1());
}

// A click of a button leaves the keyboard where the user types: the line
// typed next reaches the input line whole, its blanks press nothing, and it
// is learned. A button reached by Tab takes Space; the letters that follow go
// on to the input line.
TEST_F(Form1Test, ClickedButtonLeavesTheKeyboardWhereTheUserTypes) {
  struct Case {
    const char* name;
    int button;
    int focus_before;
    bool by_tab;
    bool voice;
    bool assimilating;
  };
  const Case cases[] = {
      {"parla clicked, focus in Text1", kIdCommand2, kIdText1, false, true, false},
      {"parla clicked, focus in Text2", kIdCommand2, kIdText2, false, true, false},
      {"assimila clicked, focus in Text1", kIdCommand1, kIdText1, false, false, true},
      {"assimila clicked, focus in Text2", kIdCommand1, kIdText2, false, false, true},
      {"parla by Tab and Space", kIdCommand2, kIdText1, true, true, false},
      {"assimila by Tab and Space", kIdCommand1, kIdText1, true, false, true},
  };
  for (const Case& c : cases) {
    engine.mutable_state().voice = false;
    engine.mutable_state().assimilating = false;
    const HWND before = child(c.focus_before);
    SetFocus(before);
    if (c.by_tab) {
      SetFocus(child(c.button));
      type_at_focus(L" ");
    } else {
      click(child(c.button));
      EXPECT_EQ(GetFocus(), before) << c.name;
    }
    EXPECT_EQ(engine.state().voice, c.voice) << c.name;
    EXPECT_EQ(engine.state().assimilating, c.assimilating) << c.name;
    type_at_focus(L"il sole \u00e8 giallo");
    EXPECT_EQ(window_text(text2()), L"il sole \u00e8 giallo") << c.name;
    type_at_focus(L"\r");
    EXPECT_NE(env.files[AppFile::kKnowledge].find("il sole \xE8 giallo"), std::string::npos)
        << c.name;
    EXPECT_EQ(engine.state().voice, c.voice) << c.name;
    EXPECT_EQ(engine.state().assimilating, c.assimilating) << c.name;
    env.files[AppFile::kKnowledge].clear();
  }
}

// A paste of 100,000 characters reaches the input line whole (the edit
// control's own limit is 32,767), and Enter hands all of it to Ilvea.
TEST_F(Form1Test, LongPasteIsTakenWhole) {
  std::wstring line = L"la strada \u00e8 lunga";
  while (line.size() < 100000) line += L" e dritta";
  ASSERT_TRUE(OpenClipboard(window.hwnd()));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (line.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(memory), line.c_str(), (line.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  SetFocus(text2());
  SendMessageW(text2(), WM_PASTE, 0, 0);
  EXPECT_EQ(window_text(text2()).size(), line.size());
  type_at_focus(L"\r");
  EXPECT_NE(env.files[AppFile::kKnowledge].find(narrow(line) + "  . \r\n"), std::string::npos);
}

// The farewell shows whole and stays in view about 2 s, then the program
// ends; the close box ends it at once.
TEST_F(Form1Test, FarewellStaysInViewThenEnds) {
  const std::string farewell = ">mi prendi per il culo? allora tanti saluti\r\n>";
  for (const bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "close box" : "left alone");
    Win32Ui ending_ui;
    Engine ending(env, ending_ui);
    ChatWindow ending_window(ending, ending_ui);
    ending_ui.set_window(&ending_window);
    ending_window.show();
    ASSERT_TRUE(ending.start_up("C:\\ilvea").ok());
    ending.mutable_state().mood = 19;
    ending.mutable_state().idle = 30;
    ending.tick();
    const auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(ending.ended());
    ASSERT_TRUE(IsWindowVisible(ending_window.hwnd()));
    HWND text1 = GetDlgItem(ending_window.hwnd(), kIdText1);
    EXPECT_TRUE(narrow(window_text(text1)).ends_with(farewell));
    if (close_box) SendMessageW(ending_window.hwnd(), WM_CLOSE, 0, 0);
    while (ending_window.hwnd() != nullptr &&
           std::chrono::steady_clock::now() - since < std::chrono::seconds(5)) {
      run_waiting_messages();
      Sleep(10);
    }
    EXPECT_EQ(ending_window.hwnd(), nullptr);
    const auto lasted = std::chrono::steady_clock::now() - since;
    if (close_box) {
      EXPECT_LT(lasted, std::chrono::milliseconds(500));
    } else {
      EXPECT_GE(lasted, std::chrono::milliseconds(1900));
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

// Paints of a window, counted from outside its own code.
class PaintCounter {
 public:
  explicit PaintCounter(HWND window) : window_(window) {
    SetWindowSubclass(window_, count, 1, reinterpret_cast<DWORD_PTR>(&paints));
  }
  ~PaintCounter() { RemoveWindowSubclass(window_, count, 1); }
  int paints = 0;

 private:
  static LRESULT CALLBACK count(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                DWORD_PTR data) {
    if (message == WM_PAINT) ++*reinterpret_cast<int*>(data);
    return DefSubclassProc(window, message, wparam, lparam);
  }
  HWND window_;
};

// The engine yields after each of the reply's characters; the transcript
// shows them at most once a display frame, and the last ones when it ends.
TEST_F(Form1Test, LongReplyPaintsOncePerFrame) {
  const std::string sentence = long_sentence();
  PaintCounter counter(text1());
  const auto start = std::chrono::steady_clock::now();
  type_into_transcript(L"lunga?\r");
  const auto took =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(engine.transcript(), kStartLines + "lunga?\r\n>" + sentence + " \r\n>");
  EXPECT_EQ(shown(), engine.transcript());
  EXPECT_TRUE(last_line_visible());
  std::printf("a reply of %zu characters shown in %.0f ms with %d paintings\n", sentence.size(),
              took.count(), counter.paints);
  EXPECT_GT(counter.paints, 0);
  EXPECT_LE(counter.paints, took.count() / (1000.0 / 60) + 3);
}

// Scrolled up during a reply, the view stays where the user left it, with the
// user's selection; left at the bottom, it follows the end.
TEST_F(Form1Test, ViewFollowsTheEndOnlyAtTheBottom) {
  type_into_transcript(L"lunga?\r");  // enough to scroll
  settle();
  ASSERT_TRUE(last_line_visible());
  ASSERT_GT(last_line(), 20);
  struct Case {
    const char* name;
    int scroll;  // the scroll bar's act at the reply's 50th letter, or -1
  };
  const Case cases[] = {{"scrolled to the top: stays", SB_TOP},
                        {"a page up: stays", SB_PAGEUP},
                        {"left at the bottom: follows", -1}};
  const auto parla = [&] {
    SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(kIdCommand2, BN_CLICKED),
                 reinterpret_cast<LPARAM>(child(kIdCommand2)));
  };
  for (const Case& c : cases) {
    // The reply starts spelled, so that the scroll bar acts between letters,
    // as the user's does at a yield; then the voice goes off and the rest
    // comes at full speed.
    parla();
    int first = -1;
    int letters = 0;
    env.on_speak = [&] {
      if (++letters != 50) return;
      settle();
      if (c.scroll >= 0) {
        SendMessageW(text1(), WM_VSCROLL, static_cast<WPARAM>(c.scroll), 0);
        SendMessageW(text1(), EM_SETSEL, 30, 40);
        first = first_visible_line();
      }
      parla();
    };
    type_into_transcript(L"lunga?\r");
    settle();
    EXPECT_EQ(letters, 50) << c.name;
    EXPECT_EQ(shown(), engine.transcript()) << c.name;
    if (c.scroll < 0) {
      EXPECT_TRUE(last_line_visible()) << c.name;
      continue;
    }
    EXPECT_EQ(first_visible_line(), first) << c.name;
    EXPECT_FALSE(last_line_visible()) << c.name;
    DWORD start = 0, end = 0;
    SendMessageW(text1(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(DWORD{30}, DWORD{40})) << c.name;
    // Back at the bottom, the view follows again.
    SendMessageW(text1(), WM_VSCROLL, SB_BOTTOM, 0);
  }
}

// Line1 runs along the toolbar's top edge, under it: the toolbar covers it.
TEST_F(Form1Test, ToolbarCoversLine1) {
  HWND line1 = child(kIdLine1);
  HWND below = child(kIdToolbar1);
  while (below != nullptr && below != line1) below = GetWindow(below, GW_HWNDNEXT);
  EXPECT_EQ(below, line1) << "Line1 stands over the toolbar";
}

class SpelledReplyTest : public Form1Test {
 protected:
  SpelledReplyTest() : Form1Test("il mare \xE8 blu . \r\n") {}
};

// With the voice on, each letter shows before its sound.
TEST_F(SpelledReplyTest, EachLetterShowsBeforeItsSound) {
  SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(kIdCommand2, BN_CLICKED),
               reinterpret_cast<LPARAM>(child(kIdCommand2)));
  int letters = 0;
  int unshown = 0;
  env.on_speak = [&] {
    ++letters;
    if (shown() != engine.transcript()) ++unshown;
    Sleep(20);  // a letter's sound lasts longer than a frame
  };
  type_into_transcript(L"mare\r");
  EXPECT_GT(letters, 10);
  EXPECT_EQ(unshown, 0);
}

class KnowledgeWindowTest : public Form1Test {
 protected:
  KnowledgeWindowTest()
      : Form1Test("il gatto \xE8 nero . \r\nil cane dorme . \r\nil gatto mangia . \r\n") {
    SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(kIdE2, 0), 0);
    knowledge = FindWindowW(L"IlveaSapere", nullptr);
  }
  HWND part(int id) const { return GetDlgItem(knowledge, id); }
  // The rows of a list view as it shows them.
  std::vector<std::wstring> rows(int id) const {
    std::vector<std::wstring> shown;
    const int count = ListView_GetItemCount(part(id));
    for (int row = 0; row < count; ++row) {
      wchar_t text[256] = L"";
      ListView_GetItemText(part(id), row, 0, text, 256);
      shown.emplace_back(text);
    }
    return shown;
  }
  void choose(int id, std::initializer_list<int> chosen) const {
    ListView_SetItemState(part(id), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (const int row : chosen) {
      ListView_SetItemState(part(id), row, LVIS_SELECTED, LVIS_SELECTED);
    }
  }
  void click(int id) const {
    SendMessageW(part(id), BM_CLICK, 0, 0);
    run_waiting_messages();
  }
  // A key pressed in a list view, with Ctrl held or not.
  void key(int id, WORD key, bool control = false) const {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(part(id), WM_KEYDOWN, key, 1);
    SendMessageW(part(id), WM_KEYUP, key, 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    run_waiting_messages();
  }
  std::string said_to(const std::wstring& line) {
    const std::size_t before = engine.transcript().size();
    type_into_transcript(line + L"\r");
    return engine.transcript().substr(before);
  }

  HWND knowledge = nullptr;
};

// "Ilvea" -> "Cosa so..." lists every sentence, newest first; a word keeps the
// sentences that hold it and shows what Ilvea would say to it; chosen
// sentences are forgotten (Dimentica, Delete), no longer said, and come back
// (Ripristina, Ctrl+Z).
TEST_F(KnowledgeWindowTest, SentencesAreFoundForgottenAndRestored) {
  ASSERT_NE(knowledge, nullptr);
  EXPECT_TRUE(IsWindowVisible(knowledge));
  EXPECT_EQ(window_text(knowledge), L"Cosa so");
  EXPECT_EQ(GetFocus(), part(kIdSearch)) << "typing goes into the search field at once";
  using Rows = std::vector<std::wstring>;
  EXPECT_EQ(rows(kIdSentences),
            (Rows{L"il gatto mangia . ", L"il cane dorme . ", L"il gatto \u00e8 nero . "}));
  SetWindowTextW(part(kIdSearch), L"GATTO");
  run_waiting_messages();
  EXPECT_EQ(rows(kIdSentences), (Rows{L"il gatto mangia . ", L"il gatto \u00e8 nero . "}));
  EXPECT_EQ(window_text(part(kIdPreview)), L"Ilvea direbbe: \u00abil gatto \u00e8 nero \u00bb");

  choose(kIdSentences, {1});
  click(kIdForget);
  EXPECT_EQ(rows(kIdSentences), Rows{L"il gatto mangia . "});
  EXPECT_EQ(rows(kIdForgotten), Rows{L"il gatto \u00e8 nero . "});
  EXPECT_EQ(said_to(L"nero?"), "nero?\r\n>non lo so...\r\n>");
  // Delete forgets the row with the focus; Ctrl+Z brings back the latest forget.
  choose(kIdSentences, {0});
  key(kIdSentences, VK_DELETE);
  EXPECT_EQ(rows(kIdSentences), Rows{});
  EXPECT_EQ(said_to(L"mangia?"), "mangia?\r\n>non lo so...\r\n>");
  key(kIdForgotten, 'Z', true);
  EXPECT_EQ(rows(kIdSentences), Rows{L"il gatto mangia . "});
  EXPECT_EQ(said_to(L"mangia?"), "mangia?\r\n> il gatto mangia \r\n>");
  choose(kIdForgotten, {0});
  click(kIdRestore);
  EXPECT_EQ(rows(kIdForgotten), Rows{});
  EXPECT_EQ(said_to(L"nero?"), "nero?\r\n>il gatto \xE8 nero \r\n>");
  // A learned line shows at once, and "Chiudi" hides the window with its state.
  said_to(L"il gatto \u00e8 bianco");
  EXPECT_EQ(rows(kIdSentences).front(), L"il gatto \u00e8 bianco  . ");
  click(kIdClose);
  EXPECT_FALSE(IsWindowVisible(knowledge));
  SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(kIdE2, 0), 0);
  EXPECT_EQ(FindWindowW(L"IlveaSapere", nullptr), knowledge);
  EXPECT_EQ(window_text(part(kIdSearch)), L"GATTO");
}

// A knowledge of 10^6 sentences opens at once as a virtual list, and a word's
// rows grow a slice at a time while the window takes its messages.
TEST_F(Form1Test, KnowledgeWindowListsAMillionSentences) {
  std::string big;
  for (int i = 0; i < 1'000'000; ++i) big += "la frase " + std::to_string(i) + " . \r\n";
  env.files[AppFile::kKnowledge] = big;
  ASSERT_TRUE(engine.download().ok());
  SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(kIdE2, 0), 0);
  HWND knowledge = FindWindowW(L"IlveaSapere", nullptr);
  HWND list = GetDlgItem(knowledge, kIdSentences);
  EXPECT_EQ(ListView_GetItemCount(list), 1'000'000);
  wchar_t text[64] = L"";
  ListView_GetItemText(list, 0, 0, text, 64);
  EXPECT_EQ(std::wstring(text), L"la frase 999999 . ");
  SetWindowTextW(GetDlgItem(knowledge, kIdSearch), L"frase");
  EXPECT_LT(ListView_GetItemCount(list), 1'000'000) << "the first slice only";
  for (int i = 0; i < 100 && ListView_GetItemCount(list) < 1'000'000; ++i) {
    Sleep(20);
    run_waiting_messages();
  }
  EXPECT_EQ(ListView_GetItemCount(list), 1'000'000);
}

// Every control that takes the focus, and every toolbar button, has a name and
// a description for screen readers; the table names only controls that exist.
TEST_F(Form1Test, EveryControlIsNamedForScreenReaders) {
  ui.show_options();
  HWND form2 = FindWindowW(L"IlveaForm2", nullptr);
  ASSERT_NE(form2, nullptr);
  ui.show_knowledge(engine);
  HWND knowledge = FindWindowW(L"IlveaSapere", nullptr);
  ASSERT_NE(knowledge, nullptr);
  std::set<std::pair<int, int>> named;
  for (const AccessibleText& text : accessible_texts()) {
    EXPECT_TRUE(named.insert({text.id, text.item}).second) << text.id << " named twice";
    EXPECT_NE(std::wstring(text.name), L"");
    EXPECT_NE(std::wstring(text.description), L"");
  }
  const auto check = [](HWND control, LPARAM data) -> BOOL {
    const auto& names = *reinterpret_cast<std::set<std::pair<int, int>>*>(data);
    const int id = GetDlgCtrlID(control);
    wchar_t name[64] = L"";
    GetClassNameW(control, name, 64);
    const std::wstring kind = name;
    if (kind == TOOLBARCLASSNAMEW) {
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(names.count({id, kIdButton1 + i}), 1u) << "toolbar button " << i + 1;
      }
    }
    const bool focusable = (GetWindowLongPtrW(control, GWL_STYLE) & WS_TABSTOP) != 0;
    const bool shown_only =
        kind == TOOLBARCLASSNAMEW || kind == STATUSCLASSNAMEW || id == kIdImage1;
    if ((focusable || shown_only) && kind != WC_TABCONTROLW) {
      EXPECT_EQ(names.count({id, 0}), 1u) << "control " << id;
    }
    return TRUE;
  };
  for (HWND form : {window.hwnd(), form2, knowledge}) {
    EnumChildWindows(form, check, reinterpret_cast<LPARAM>(&named));
  }
  for (int tab = 1; tab <= 4; ++tab) EXPECT_EQ(named.count({kIdSSTab1, tab}), 1u) << tab;
  // Where Windows keeps the names, a screen reader reads them back.
  if (!describe_controls(window.hwnd())) GTEST_SKIP() << "no accessibility property service";
  IAccessible* object = nullptr;
  ASSERT_TRUE(
      SUCCEEDED(AccessibleObjectFromWindow(text2(), static_cast<DWORD>(OBJID_CLIENT),
                                           IID_IAccessible, reinterpret_cast<void**>(&object))));
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  ASSERT_TRUE(SUCCEEDED(object->get_accName(self, &name)));
  EXPECT_EQ(std::wstring(name), L"Scrivi a Ilvea");
  SysFreeString(name);
  object->Release();
}

}  // namespace
}  // namespace ilvea::win32
