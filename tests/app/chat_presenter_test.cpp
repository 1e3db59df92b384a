// The chat window's rules without a window: the presenter over the real
// engine, an in-memory world and a window that records what it was told.
#include "app/chat_presenter.h"

#include <gtest/gtest.h>

#include <set>

#include "../core/fake_env.h"
#include "app/window_table.h"
#include "core/engine.h"
#include "core/messages.h"

namespace ilvea {
namespace {

using namespace std::chrono_literals;
using testing::FakeEnv;

// A chat window as the presenter sees it, and the engine's Ui as the windows
// make it: bot mode is the presenter's.
class FakeWindow : public Ui, public ChatView, public OptionsView {
 public:
  // Ui
  void transcript_appended(std::string_view text) override { pending += text; }
  // Drops the held-back text as well as the shown text. Otherwise the tail of the old chat would
  // turn up in the new one at the next flush.
  void transcript_cleared() override {
    pending.clear();
    shown.clear();
  }
  // The engine calls this while it types, so a test that sets `on_yield` can act in the middle of
  // an answer. Without the check, calling the empty std::function would throw.
  void yield() override {
    if (on_yield) on_yield();
  }
  // The engine's questions about bot mode go back to the presenter, so `presenter` must be set
  // before the engine first asks. Chat sets it before start_up for that reason.
  bool bot_mode() override { return presenter->bot_mode(); }
  void set_bot_mode(bool on) override { presenter->set_bot_mode(on); }
  void show_relayed(std::string_view text) override { presenter->show_relayed(text); }
  void enable_bot_menu() override {}
  void show_message(std::string_view text) override { messages.emplace_back(text); }
  void report_error(std::string_view text) override { errors.emplace_back(text); }
  void end_program() override { ended = true; }

  // ChatView
  std::string take_input_line() override { return std::exchange(input_line, ""); }
  void clear_input_line() override { input_line.clear(); }
  // Moves the held text over and counts the call, even when nothing was held: `flushes` is the
  // number of times the presenter asked for a frame, not the number of texts shown.
  void show_pending() override {
    shown += pending;
    pending.clear();
    ++flushes;
  }
  void show_options() override { options_shown = true; }
  void show_knowledge() override { knowledge_shown = true; }
  // Stands for a window made on first use: a call counts as a new one only when none exists. A
  // test clears `options_exist` to play its destruction, and the next call then raises
  // `options_made` again.
  OptionsView& options_view() override {
    if (!options_exist) ++options_made;
    options_exist = true;
    return *this;
  }

  // OptionsView
  void show_bot_mode(bool on) override { shown_bot_mode = on; }
  void show_outgoing_text(std::string_view text) override { outgoing = text; }

  // Not owned, and null until the body of Chat's constructor runs.
  ChatPresenter* presenter = nullptr;
  std::function<void()> on_yield;
  std::string pending;  // typed, waiting for its frame
  std::string shown;
  std::string input_line;
  std::vector<std::string> messages;
  std::vector<std::string> errors;
  int flushes = 0;
  bool ended = false;
  bool options_shown = false;
  bool knowledge_shown = false;
  bool options_exist = false;
  int options_made = 0;
  bool shown_bot_mode = false;
  std::string outgoing;
};

// The whole transcript after start_up with the default knowledge. It ends with the prompt, so a
// typed line continues directly after the last ">".
constexpr char kStartLines[] = ">caricamento database...\r\n>Ilvea connected\r\n>";

// One complete chat. The order of the members matters: the engine is built from `env` and
// `window`, and the presenter from the engine, so each comes after what it is given and is
// destroyed before it.
struct Chat {
  // The knowledge must be in place and `window.presenter` set before start_up, because the start
  // lines already read bot mode. The flush at the end moves those lines into `shown`, and zeroing
  // the count lets each test count only its own flushes. \xE8 is "è" in Windows-1252.
  explicit Chat(std::string knowledge = "il cielo \xE8 blu . \r\n") {
    env.files[AppFile::kKnowledge] = std::move(knowledge);
    window.presenter = &presenter;
    EXPECT_TRUE(engine.start_up("/app").ok());
    window.show_pending();
    window.flushes = 0;
  }
  // Takes the same way as a line the user sends: the presenter fetches it from the window through
  // take_input_line, which leaves the input empty.
  void type(const std::string& line) {
    window.input_line = line;
    presenter.submit();
  }
  void unlock_bot_menu() { type("52907418"); }

  // Filled by the table test once its set-up is done, so that a check can tell the command's own
  // output from what was there already.
  std::string before;  // the transcript before the step under test
  FakeEnv env;
  FakeWindow window;
  Engine engine{env, window};
  ChatPresenter presenter{engine, window};
};

// Runs each listed command on a chat of its own and compares what the window, the engine and the
// environment hold afterwards. The checks common to all commands stand at the end of the loop;
// those of a single command are in its `check`.
TEST(ChatPresenterTest, EveryCommandRunsItsEngineCallAndShowsTheEnd) {
  const struct {
    Command command;
    std::function<void(Chat&)> check;
  } cases[] = {
      {Command::kNewChat,
       [](Chat& chat) {
         // Not even a prompt is left after a new chat.
         EXPECT_EQ(chat.engine.transcript(), "");
         EXPECT_EQ(chat.window.shown, "");
         EXPECT_EQ(chat.window.input_line, "") << "the half-typed line goes too";
       }},
      {Command::kSaveLog,
       [](Chat& chat) {
         // The log holds the transcript as it was before the command, then a line of 43 dashes.
         // The confirmation checked next is said after the save, so it is not in the file.
         EXPECT_EQ(chat.env.files[AppFile::kLog], chat.before + std::string(43, '-') + "\r\n");
         EXPECT_EQ(chat.window.shown, chat.before + "file log salvato\r\n>");
       }},
      {Command::kQuit,
       [](Chat& chat) {
         EXPECT_TRUE(chat.engine.ended());
         EXPECT_TRUE(chat.window.ended);
       }},
      {Command::kOptions, [](Chat& chat) { EXPECT_TRUE(chat.window.options_shown); }},
      {Command::kKnowledge, [](Chat& chat) { EXPECT_TRUE(chat.window.knowledge_shown); }},
      {Command::kVersion,
       [](Chat& chat) {
         EXPECT_EQ(chat.window.messages, std::vector<std::string>{version_message()});
         EXPECT_EQ(chat.engine.transcript(), chat.before) << "nothing is said";
       }},
      {Command::kVoice, [](Chat& chat) { EXPECT_TRUE(chat.engine.state().voice); }},
      {Command::kAssimilation,
       [](Chat& chat) {
         EXPECT_TRUE(chat.engine.state().assimilating);
         EXPECT_TRUE(chat.window.shown.ends_with("cazzate...\r\n>")) << "shown at once";
       }},
      {Command::kBotMircNotice,
       [](Chat& chat) {
         // ASSERT, not EXPECT: the next line reads element 0, which must exist.
         ASSERT_EQ(chat.window.messages.size(), 1u);
         EXPECT_TRUE(chat.window.messages[0].starts_with("questo comando"));
       }},
      {Command::kBotOn,
       [](Chat& chat) {
         EXPECT_TRUE(chat.presenter.options().bot_mode());
         EXPECT_TRUE(chat.window.shown_bot_mode);
         EXPECT_TRUE(chat.window.shown.ends_with(">Ilvea mIRC Bot Attivato\r\n>"));
       }},
      {Command::kBotGreet,
       [](Chat& chat) { EXPECT_EQ(chat.window.outgoing, "/me ti dice CIAO!!!"); }},
      {Command::kBotInsult,
       [](Chat& chat) {
         EXPECT_EQ(chat.window.outgoing, "/me ti dice...sei proprio un couglione!");
       }},
      {Command::kBotOff,
       [](Chat& chat) {
         EXPECT_FALSE(chat.presenter.options().bot_mode());
         EXPECT_TRUE(chat.window.shown.ends_with(">Ilvea mIRC Bot Disattivato\r\n>"));
       }},
      {Command::kBotDisconnect,
       [](Chat& chat) {
         EXPECT_EQ(chat.window.messages, std::vector<std::string>{"ehm...non funge!"});
       }},
      {Command::kBotKick,
       [](Chat& chat) {
         // The command leaves no trace outside. Both lists were emptied just before it ran, so
         // anything in them would be its doing.
         EXPECT_TRUE(chat.window.messages.empty());
         EXPECT_TRUE(chat.env.relayed.empty());
       }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.command));
    Chat chat;
    chat.unlock_bot_menu();
    // The bot's commands act in bot mode.
    if (test.command == Command::kBotOff || test.command == Command::kBotGreet ||
        test.command == Command::kBotInsult) {
      // This adds lines to the transcript and may relay text, so it has to come before the
      // snapshot and the clearing below.
      chat.presenter.run(Command::kBotOn);
    }
    chat.before = chat.engine.transcript();
    // A half-typed line that was not sent, with "à" as the Windows-1252 byte \xE0. The new chat's
    // check expects it to be gone.
    chat.window.input_line = "a met\xE0";
    chat.env.relayed.clear();
    chat.window.messages.clear();
    chat.window.flushes = 0;
    chat.presenter.run(test.command);
    test.check(chat);
    // The engine is idle again: nothing waits for a frame that may never come.
    EXPECT_EQ(chat.window.flushes, 1);
    EXPECT_EQ(chat.window.pending, "");
  }
}

// Every entry, button and toolbar button of the window table runs the
// command the table gives it; the terminal makes the same engine calls.
TEST(ChatPresenterTest, TheTableNamesEachCommandOnce) {
  // Holds the ids met so far; insert().second is false for a repeated one, which makes the
  // expectation fail.
  std::set<int> ids;
  // A named std::function rather than a plain lambda, because the walk calls itself for the
  // entries nested in an entry.
  const std::function<void(std::span<const MenuEntry>)> walk =
      [&](std::span<const MenuEntry> entries) {
        for (const MenuEntry& entry : entries) {
          // The nested entries come before the test for id 0, so an entry without an id still has
          // its children checked.
          walk(entry.entries);
          if (entry.id == 0) continue;
          EXPECT_TRUE(ids.insert(entry.id).second) << entry.name;
          EXPECT_EQ(command_of(entry.id), entry.command) << entry.name;
          EXPECT_NE(entry.command, Command::kNone) << entry.name;
        }
      };
  walk(kMenuBar);
  // Toolbar ids are left out of `ids`: only the menu's entries must differ from one another, while
  // the toolbar's buttons may share the one command.
  for (const ToolButton& button : kToolButtons) {
    EXPECT_EQ(command_of(button.id), Command::kNewChat) << button.name;
  }
  EXPECT_EQ(command_of(kIdCommand1), Command::kAssimilation);
  EXPECT_EQ(command_of(kIdCommand2), Command::kVoice);
  EXPECT_EQ(command_of(kIdText1), Command::kNone);
  // A control in a frame names a frame that comes before it on its tab.
  std::set<int> frames;
  // The id of a frame is added only after its own check, so the order of the table counts: a
  // control listed before its frame fails, and so does a frame that names itself.
  for (const Control& control : kOptionsWindowControls) {
    if (control.frame != 0) {
      EXPECT_TRUE(frames.contains(control.frame)) << control.name;
      EXPECT_EQ(options_control(control.frame)->tab, control.tab) << control.name;
    }
    if (control.kind == ControlKind::kFrame) frames.insert(control.id);
  }

  Chat chat;
  // These commands are not the engine's: the call returns false and must leave the transcript and
  // the message boxes untouched, so that the caller can deal with them itself.
  for (const Command command : {Command::kNone, Command::kOptions, Command::kKnowledge,
                                Command::kVersion, Command::kBotKick}) {
    EXPECT_FALSE(run_engine_command(chat.engine, command)) << static_cast<int>(command);
  }
  EXPECT_EQ(chat.engine.transcript(), kStartLines);
  EXPECT_TRUE(chat.window.messages.empty());
}

TEST(ChatPresenterTest, SubmitTakesTheLineAndShowsTheWholeAnswer) {
  Chat chat;
  chat.type("cielo?");
  EXPECT_EQ(chat.window.input_line, "");
  // The typed line follows the prompt that ends kStartLines. The answer comes from the knowledge
  // line "il cielo è blu . ", said without its full stop but with the blank before it.
  EXPECT_EQ(chat.window.shown, kStartLines + std::string("cielo?\r\n>il cielo \xE8 blu \r\n>"));
  EXPECT_EQ(chat.window.pending, "");
}

// What the user does while an answer is typed waits for it; only the end of
// the output shows what the frame held back.
TEST(ChatPresenterTest, NothingIsFlushedWhileTheEngineIsBusy) {
  Chat chat;
  // Starts at a value no count can have, so the test also fails if the engine never yields and the
  // hook never runs.
  int flushes_during = -1;
  bool once = false;
  chat.window.on_yield = [&] {
    // The engine may yield many times in one answer; without this guard every yield would queue
    // the line and the save again.
    if (once) return;
    once = true;
    chat.window.input_line = "cielo?";
    chat.presenter.submit();                // queued behind the answer
    chat.presenter.run(Command::kSaveLog);  // likewise
    chat.presenter.tick();
    flushes_during = chat.window.flushes;
  };
  chat.type("blu?");
  EXPECT_EQ(flushes_during, 0);
  // One flush covers the first answer, the queued question with its answer, and the save. That the
  // text ends with the save's confirmation shows that the queue kept its order.
  EXPECT_EQ(chat.window.flushes, 1);
  EXPECT_EQ(chat.window.shown, chat.engine.transcript());
  EXPECT_TRUE(chat.window.shown.ends_with("file log salvato\r\n>"));
}

TEST(ChatPresenterTest, TimerTicksCountAndShow) {
  Chat chat;
  chat.presenter.tick();
  EXPECT_EQ(chat.engine.state().idle, 1);
  EXPECT_EQ(chat.window.flushes, 1);
}

// The close box must work on a running chat and on one that has already ended.
TEST(ChatPresenterTest, CloseBoxEndsTheProgram) {
  for (const bool ended_before : {false, true}) {
    Chat chat;
    if (ended_before) chat.presenter.run(Command::kQuit);
    // Quitting has set this flag in the second round; cleared here, it can be set again only by
    // close().
    chat.window.ended = false;
    chat.presenter.close();
    EXPECT_TRUE(chat.engine.ended());
    EXPECT_TRUE(chat.window.ended);
  }
}

// The wait is what remains of the frame, rounded up to a millisecond, and zero once the frame is
// over or when the voice is on. With a frame of 16 ms, 15.2 ms gone leave 0.8 ms, so 1 ms; rounded
// down, that would be 0, as if the frame were over.
TEST(FramePacingTest, ShowsAtOnceAfterAFrameOrWithTheVoice) {
  const struct {
    std::chrono::microseconds since;
    bool voice;
    std::chrono::milliseconds wait;
  } cases[] = {
      {16ms, false, 0ms}, {1h, false, 0ms},       {0ms, false, 16ms},
      {5ms, false, 11ms}, {15'200us, false, 1ms},  // a part of a millisecond waits one
      {0ms, true, 0ms},   {5ms, true, 0ms},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(frame_wait(test.since, 16ms, test.voice), test.wait)
        << test.since.count() << " us, voice " << test.voice;
  }
  // The presenter reads the voice from the engine.
  Chat chat;
  EXPECT_EQ(chat.presenter.frame_wait(5ms, 16ms), 11ms);
  chat.presenter.run(Command::kVoice);
  EXPECT_EQ(chat.presenter.frame_wait(5ms, 16ms), 0ms);
}

// Each row gives a key, the modifiers held, and where the key goes when the transcript or a button
// has the focus. Control and Alt together count as AltGr and type a character, while either of
// them alone leaves the key where it is.
TEST(TypingRuleTest, WhereATypedKeyGoes) {
  constexpr Modifiers kNone{};
  constexpr Modifiers kCtrl{.control = true};
  constexpr Modifiers kAlt{.alt = true};
  constexpr Modifiers kAltGr{.control = true, .alt = true};
  constexpr Modifiers kMeta{.meta = true};
  using enum KeyTarget;
  const struct {
    char32_t key;
    Modifiers held;
    KeyTarget transcript;
    KeyTarget button;
  } cases[] = {
      {U'a', kNone, kInputLine, kInputLineAndFocus},
      {U'\u00e8', kNone, kInputLine, kInputLineAndFocus},
      {U'\u20ac', kAltGr, kInputLine, kInputLineAndFocus},  // AltGr+E: the euro
      {U'?', kNone, kInputLine, kInputLineAndFocus},
      {U' ', kNone, kInputLine, kFocused},   // Space presses the button
      {U'\r', kNone, kInputLine, kFocused},  // Enter sends the line, or presses
      {U'\b', kNone, kInputLine, kInputLineAndFocus},
      {U'c', kCtrl, kFocused, kFocused},  // Ctrl+C copies
      {U'\x03', kCtrl, kFocused, kFocused},
      {U'f', kAlt, kFocused, kFocused},  // a menu's key
      {U'a', kMeta, kFocused, kFocused},
      {U'\t', kNone, kFocused, kFocused},
      {U'\x1b', kNone, kFocused, kFocused},
      {0x7F, kNone, kFocused, kFocused},  // Delete
      {0x85, kNone, kFocused, kFocused},  // a C1 control
      {0, kNone, kFocused, kFocused},     // a key that types nothing: an arrow
  };
  for (const auto& test : cases) {
    // Traced as a number: a char32_t cannot be written to a narrow stream, and several of the keys
    // are not printable.
    SCOPED_TRACE(static_cast<std::uint32_t>(test.key));
    EXPECT_EQ(key_target(TypedInto::kTranscript, test.key, test.held), test.transcript);
    EXPECT_EQ(key_target(TypedInto::kButton, test.key, test.held), test.button);
  }
}

// Bot mode is the presenter's; the options window, made hidden when the first
// line reads it, only shows it, and its close box discards it.
TEST(BotModeTest, LivesInThePresenterAndTheOptionsWindowShowsIt) {
  Chat chat;
  EXPECT_EQ(chat.window.options_made, 1) << "the start lines read bot mode";
  EXPECT_FALSE(chat.window.options_shown);
  chat.unlock_bot_menu();
  chat.presenter.run(Command::kBotOn);
  EXPECT_TRUE(chat.presenter.options().bot_mode());
  EXPECT_TRUE(chat.window.shown_bot_mode);
  EXPECT_EQ(chat.window.outgoing, "Ilvea mIRC Bot Attivato");
  chat.type("che fai?");
  // Stops the test here when nothing was relayed, since back() on an empty list is undefined.
  ASSERT_FALSE(chat.env.relayed.empty());
  EXPECT_EQ(chat.env.relayed.back().text, "parlo con te");
  EXPECT_EQ(chat.presenter.options().outgoing_text(), "parlo con te");

  // The options window's close box.
  chat.window.options_exist = false;
  // The window is marked as gone first, then the presenter is told. Both the mode and the outgoing
  // text must fall back to their initial state.
  chat.presenter.options_discarded();
  EXPECT_FALSE(chat.presenter.options().bot_mode());
  EXPECT_EQ(chat.presenter.options().outgoing_text(), "");
  // Emptied so that the next expectation speaks only of the line typed after the mode was dropped.
  chat.env.relayed.clear();
  chat.type("che fai?");
  EXPECT_TRUE(chat.env.relayed.empty());
  EXPECT_EQ(chat.window.options_made, 2) << "a new one, hidden, for the next line";
  EXPECT_EQ(chat.window.options_shown, false);
}

}  // namespace
}  // namespace ilvea
