#include "console/line_editor.h"

#include <histedit.h>
#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "console/posix_wait.h"

namespace ilvea {
namespace {

constexpr int kHistorySize = 500;

char* prompt(EditLine* /*editor*/) {
  static char text[] = ">";
  return text;
}

}  // namespace

LineEditor::LineEditor(std::filesystem::path history_file, std::function<void(std::string)> notice)
    : history_file_(std::move(history_file)), notice_(std::move(notice)) {
  editor_ = el_init("ilvea", stdin, stdout, stderr);
  history_ = history_init();
  HistEvent event;
  history(history_, &event, H_SETSIZE, kHistorySize);
  history(history_, &event, H_SETUNIQUE, 1);
  history(history_, &event, H_LOAD, history_file_.c_str());  // none at first
  el_set(editor_, EL_EDITOR, "emacs");
  el_set(editor_, EL_PROMPT, prompt);
  el_set(editor_, EL_HIST, history, history_);
  el_source(editor_, nullptr);  // the user's ~/.editrc
}

LineEditor::~LineEditor() {
  // The cursor goes below the last prompt, where the shell goes on.
  if (shown_) std::fputc('\n', stdout);
  std::fflush(stdout);
  el_end(editor_);  // gives the terminal back as it was
  history_end(history_);
}

void LineEditor::show() {
  if (!started_ || line_done_) {
    // Leaving the character-at-a-time mode ends the last line; entering it
    // starts an empty one behind a new prompt.
    if (started_) el_set(editor_, EL_UNBUFFERED, 0);
    el_set(editor_, EL_UNBUFFERED, 1);
    started_ = true;
    line_done_ = false;
  } else {
    el_set(editor_, EL_REFRESH);
  }
  shown_ = true;
}

void LineEditor::hide() {
  if (!shown_) return;
  shown_ = false;
  // The rows from the prompt to the cursor, as the terminal wraps them.
  int columns = 0;
  el_get(editor_, EL_GETTC, "co", &columns);
  const LineInfoW* line = el_wline(editor_);
  int width = 1;  // the prompt
  for (const wchar_t* c = line->buffer; c < line->cursor; ++c) {
    const int shown = wcwidth(*c);
    if (shown > 0) width += shown;
  }
  const int row = columns > 0 ? width / columns : 0;
  std::fputc('\r', stdout);
  if (row > 0) std::fprintf(stdout, "\x1b[%dA", row);
  std::fputs("\x1b[J", stdout);
  std::fflush(stdout);
}

LineSource::Result LineEditor::next(std::string* line,
                                    std::chrono::steady_clock::time_point deadline) {
  if (!shown_) show();
  for (;;) {
    const Wait wait = wait_for_input(STDIN_FILENO, deadline);
    if (wait == Wait::kTimeout) return Result::kTimeout;
    if (wait == Wait::kWoken) {
      if (take_resize()) el_resize(editor_);
      if (interrupted()) return Result::kInterrupted;
      continue;
    }
    int count = 0;
    const char* text = el_gets(editor_, &count);
    if (text == nullptr || count <= 0) return Result::kEnd;    // the terminal has gone
    if (count == 1 && text[0] == '\x04') return Result::kEnd;  // Ctrl-D on an empty line
    if (text[count - 1] != '\n') continue;                     // a key of a line being edited
    line->assign(text, static_cast<std::size_t>(count - 1));
    line_done_ = true;
    shown_ = false;  // the line stays on the screen, the cursor below it
    return Result::kLine;
  }
}

void LineEditor::remember(const std::string& line) {
  if (line.empty()) return;
  HistEvent event;
  history(history_, &event, H_ENTER, line.c_str());
  save();
}

void LineEditor::save() {
  HistEvent event;
  if (history(history_, &event, H_SAVE, history_file_.c_str()) < 0 && !save_failed_) {
    save_failed_ = true;
    notice_("la cronologia delle righe non viene salvata in " + history_file_.string());
  }
}

void LineEditor::forget_lines(const std::function<bool(std::string_view)>& gone) {
  HistEvent event;
  std::vector<std::string> kept;  // oldest first
  bool dropped = false;
  for (int more = history(history_, &event, H_LAST); more >= 0;
       more = history(history_, &event, H_PREV)) {
    if (gone(event.str)) {
      dropped = true;
    } else {
      kept.emplace_back(event.str);
    }
  }
  if (!dropped) return;
  history(history_, &event, H_CLEAR);
  for (const std::string& line : kept) history(history_, &event, H_ENTER, line.c_str());
  save();
}

}  // namespace ilvea
