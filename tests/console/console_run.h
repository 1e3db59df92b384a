// Runs ilvea-console as a child process with a given standard input.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ilvea::testing {

struct ConsoleRun {
  int status = -1;  // the exit status
  std::string out;  // standard output
  std::string err;  // standard error
};

/// Runs the console program with `arguments`, feeding it `input`, and waits for
/// it to end. `environment` entries ("NAME=value") are added to the test's own.
ConsoleRun run_console(const std::vector<std::string>& arguments, const std::string& input,
                       const std::vector<std::string>& environment = {});

/// A fresh temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// Writes a file of the folder, replacing it.
  void write(const std::string& name, const std::string& bytes) const;
  /// Reads a file of the folder; empty when it is missing.
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace ilvea::testing
