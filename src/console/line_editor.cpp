#include "console/line_editor.h"

#include <fcntl.h>
#include <histedit.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "console/posix_wait.h"
#include "console/terminal_text.h"
#include "platform/app_folder.h"

namespace ilvea {
namespace {

constexpr int kHistorySize = 500;

char* prompt(EditLine* /*editor*/) {
  static char text[] = ">";
  return text;
}

}  // namespace

// libedit's own reader cannot tell the end of the input from an edit that left
// the line empty: both come back as no text. This one reads the terminal in the
// locale's codeset, a byte at a time, and notes the end. A byte that starts no
// character is dropped.
int LineEditor::read_character(EditLine* editor, wchar_t* character) {
  LineEditor* self = nullptr;
  el_get(editor, EL_CLIENTDATA, &self);
  std::mbstate_t state{};
  for (;;) {
    char byte = 0;
    const ssize_t size = read(STDIN_FILENO, &byte, 1);
    if (size < 0 && errno == EINTR && !interrupted()) continue;
    if (size <= 0) {
      // An interrupt breaks off a key sequence; the session ends on it.
      if (!interrupted()) self->input_ended_ = true;
      *character = L'\0';
      return size == 0 ? 0 : -1;
    }
    const std::size_t used = std::mbrtowc(character, &byte, 1, &state);
    if (used == static_cast<std::size_t>(-2)) continue;  // a character of more bytes
    if (used == static_cast<std::size_t>(-1)) {
      state = {};
      continue;
    }
    return 1;
  }
}

// Ctrl-D: on an empty line the end of the input, silently; elsewhere it
// deletes the character under the cursor.
unsigned char LineEditor::end_or_delete(EditLine* editor, int /*key*/) {
  const LineInfoW* line = el_wline(editor);
  if (line->buffer == line->lastchar) {
    LineEditor* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    self->end_typed_ = true;
    return CC_EOF;
  }
  if (line->cursor == line->lastchar) return CC_ERROR;
  el_cursor(editor, 1);
  el_deletestr(editor, 1);
  return CC_REFRESH;
}

LineEditor::LineEditor(std::filesystem::path history_file, std::function<void(std::string)> notice)
    : history_file_(std::move(history_file)), notice_(std::move(notice)) {
  editor_ = el_init("ilvea", stdin, stdout, stderr);
  history_ = history_init();
  HistEvent event;
  history(history_, &event, H_SETSIZE, kHistorySize);
  history(history_, &event, H_SETUNIQUE, 1);
  load_history();
  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_GETCFN, read_character);
  el_set(editor_, EL_EDITOR, "emacs");
  el_set(editor_, EL_PROMPT, prompt);
  el_set(editor_, EL_HIST, history, history_);
  // The wide call keeps the names as given (the narrow one copies them and
  // never frees the copies).
  el_wset(editor_, EL_ADDFN, L"ilvea-end-or-delete", L"End of input on an empty line, else delete",
          end_or_delete);
  el_set(editor_, EL_BIND, "^D", "ilvea-end-or-delete", nullptr);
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

void LineEditor::go_on_after_stop() {
  if (!take_continued()) return;
  // The shell had the terminal in its own mode while the program stood still,
  // and wrote below the line: the editor's mode again, and the line afresh.
  el_set(editor_, EL_PREP_TERM, 0);
  el_set(editor_, EL_PREP_TERM, 1);
  el_resize(editor_);
  if (shown_) el_set(editor_, EL_REFRESH);
}

LineSource::Result LineEditor::next(std::string* line,
                                    std::chrono::steady_clock::time_point deadline) {
  go_on_after_stop();
  if (!shown_) show();
  for (;;) {
    const Wait wait = wait_for_input(STDIN_FILENO, deadline);
    if (wait == Wait::kTimeout) return Result::kTimeout;
    if (wait == Wait::kWoken) {
      go_on_after_stop();
      if (take_resize()) {
        // On a new size libedit forgets where its line stands on the screen.
        // The terminal has wrapped the line anew for its width: take it off
        // as it stands now and draw it again.
        el_resize(editor_);
        hide();
        show();
      }
      if (interrupted()) return Result::kInterrupted;
      continue;
    }
    // One key at a time: it ends the line, or edits it (an empty line comes
    // back as no text).
    int count = 0;
    const char* text = el_gets(editor_, &count);
    if (input_ended_ || end_typed_) return Result::kEnd;
    if (interrupted()) return Result::kInterrupted;
    if (text == nullptr || count <= 0 || text[count - 1] != '\n') continue;
    *line = from_terminal(std::string_view(text, static_cast<std::size_t>(count - 1)));
    line_done_ = true;
    shown_ = false;  // the line stays on the screen, the cursor below it
    return Result::kLine;
  }
}

void LineEditor::remember(const std::string& line) {
  if (line.empty()) return;
  HistEvent event;
  history(history_, &event, H_ENTER, to_terminal(line).c_str());  // as the editor reads it
  save();
}

void LineEditor::save() {
  if (!save_history() && !save_failed_) {
    save_failed_ = true;
    notice_("la cronologia delle righe non viene salvata in " + history_file_.string());
  }
}

// The history file is read only when it is a regular file of its own: never
// through a symbolic link, never a pipe that could block. libedit reads it by
// name, so it is given the name of the descriptor opened here.
void LineEditor::load_history() {
  const int fd = ::open(history_file_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;  // none at first
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    HistEvent event;
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    history(history_, &event, H_LOAD, opened.c_str());
  }
  ::close(fd);
}

// The history is written whole to a new file and renamed over the old one, as
// the settings are: a link in its place is replaced, never written through,
// and a failure leaves the old history as it was. libedit writes it to a file
// of the system's own first (it sets the permissions of what it writes to).
bool LineEditor::save_history() {
  FILE* scratch = std::tmpfile();
  if (scratch == nullptr) return false;
  HistEvent event;
  std::string contents;
  bool saved = history(history_, &event, H_SAVE_FP, scratch) >= 0 && std::fflush(scratch) == 0;
  std::rewind(scratch);
  char chunk[4096];
  for (std::size_t n; saved && (n = std::fread(chunk, 1, sizeof chunk, scratch)) > 0;) {
    contents.append(chunk, n);
  }
  saved = saved && !std::ferror(scratch);
  std::fclose(scratch);
  return saved && replace_file(history_file_, contents).ok();
}

void LineEditor::forget_lines(const std::function<bool(std::string_view)>& gone) {
  HistEvent event;
  std::vector<std::string> kept;  // oldest first
  bool dropped = false;
  for (int more = history(history_, &event, H_LAST); more >= 0;
       more = history(history_, &event, H_PREV)) {
    if (gone(from_terminal(event.str))) {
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
