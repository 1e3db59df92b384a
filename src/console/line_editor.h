// The line editor of a terminal (libedit): a ">" prompt, editing keys and a
// history kept in a file, while the idle timer goes on ticking.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "console/line_input.h"

struct editline;
struct history;

namespace ilvea {

class LineEditor final : public LineSource {
 public:
  /// Edits on the terminal of standard input and output, with the history kept
  /// in `history_file`. `notice` tells (UTF-8) when the history cannot be saved.
  LineEditor(std::filesystem::path history_file, std::function<void(std::string)> notice);
  ~LineEditor() override;
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  Result next(std::string* line, std::chrono::steady_clock::time_point deadline) override;
  /// Adds a line to the history and saves the history file.
  void remember(const std::string& line) override;
  /// Takes the lines out of the history and saves the history file.
  void forget_lines(const std::function<bool(std::string_view)>& gone) override;
  bool draws_prompt() const override { return true; }
  /// Takes the prompt and the line being edited off the screen, so that other
  /// output can go there; the next wait puts them back.
  void hide();

 private:
  void show();
  void go_on_after_stop();
  // The editor's own character reader and Ctrl-D key (see line_editor.cpp).
  static int read_character(editline* editor, wchar_t* character);
  static unsigned char end_or_delete(editline* editor, int key);
  void load_history();
  bool save_history();
  void save();  // the history, or a notice once that it cannot be kept

  editline* editor_ = nullptr;
  history* history_ = nullptr;
  std::filesystem::path history_file_;
  std::function<void(std::string)> notice_;
  bool started_ = false;    // the editor has drawn its first prompt
  bool line_done_ = false;  // a line was ended: the next one starts empty
  bool shown_ = false;      // the prompt line is on the screen
  bool save_failed_ = false;
  bool input_ended_ = false;  // the terminal has gone (end of file or a failed read)
  bool end_typed_ = false;    // Ctrl-D on an empty line
};

}  // namespace ilvea
