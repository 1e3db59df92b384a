// The floor that the terminal program is measured against: a minimal
// responder over the same knowledge folder and the same pipe protocol, with
// no more than a hash map of words. It echoes each line of standard input
// behind the prompt, says the first fragment (cut at commas and periods) that
// holds a word of 4 or more characters of the line, answers "che fai?", and
// learns a line with a linking verb by appending it (flushed to disk) and
// taking it in. It reads UTF-8 and says the knowledge's bytes as they are.
// Its output goes out when it waits for input, as the program's.
//
//   floor_responder --dir FOLDER [--clock HH:MM:SS]
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

class Floor {
 public:
  explicit Floor(std::string folder) : path_(std::move(folder) + "/replicante.txt") {
    for (int b = 0; b < 256; ++b) {
      lower_[b] = static_cast<char>(
          (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7) ? b + 32 : b);
    }
  }

  bool load() {
    const int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    std::string bytes;
    char chunk[1 << 16];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
      bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    take_in(bytes);
    return true;
  }

  void run() {
    say(">caricamento database...");
    say("Ilvea connected");
    std::string pending;
    char chunk[1 << 16];
    for (;;) {
      std::size_t start = 0;
      for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos;
           start = end + 1) {
        std::string_view line(pending.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        answer(line);
      }
      pending.erase(0, start);
      send();
      const ssize_t n = ::read(0, chunk, sizeof chunk);
      if (n <= 0) break;
      pending.append(chunk, static_cast<std::size_t>(n));
    }
    send();
  }

 private:
  void answer(std::string_view utf8) {
    say(utf8);
    // The line in the knowledge's Windows-1252, as far as Latin-1 goes.
    std::string line;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size()) {
        line += static_cast<char>((static_cast<unsigned char>(utf8[++i]) & 0x3F) |
                                  (b == 0xC3 ? 0xC0 : 0x80));
      } else {
        line += utf8[i];
      }
    }
    if (line == "che fai?") {
      say("parlo con te");
      return;
    }
    bool question = false;
    bool learn = false;
    std::vector<std::string> words(1);
    for (const char c : line) {
      if (c == ' ' || c == '.') {
        words.emplace_back();
      } else if (c == '?') {
        question = true;
      } else {
        words.back() += lower_[static_cast<unsigned char>(c)];
      }
    }
    bool said = false;
    for (const std::string& word : words) {
      if (word == "\xE8" || word == "sono" || word == "era" || word == "fu") learn = true;
      if (said || word.size() < 4) continue;
      // A word of the fragment still open (no comma or period after it yet) finds nothing.
      if (const auto found = tokens_.find(word);
          found != tokens_.end() && found->second < fragments_.size()) {
        const auto [begin, size] = fragments_[found->second];
        say(std::string_view(text_).substr(begin, size));
        said = true;
      }
    }
    if (learn && !question) {
      const std::string record = std::string(line) + "  . \r\n";
      const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
      if (fd >= 0 &&
          ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size())) {
        ::fsync(fd);
        take_in(record);
        say("s\xEC...ho capito");
      }
      if (fd >= 0) ::close(fd);
    } else if (question && !said) {
      say("non lo so...");
    }
  }

  // Adds file bytes to the held text (line ends dropped), cuts the new
  // fragments and maps each new word to the first fragment that holds it.
  void take_in(std::string_view bytes) {
    for (const char c : bytes) {
      if (c == '\r' || c == '\n') continue;
      if (c == ',' || c == '.') {
        fragments_.push_back({fragment_begin_, text_.size() - fragment_begin_});
        text_ += c;
        fragment_begin_ = text_.size();
        word_.clear();
        continue;
      }
      text_ += c;
      if (c == ' ') {
        if (!word_.empty()) tokens_.try_emplace(word_, fragments_.size());
        word_.clear();
      } else {
        word_ += lower_[static_cast<unsigned char>(c)];
      }
    }
  }

  void say(std::string_view text) {
    out_ += text;
    out_ += "\n>";
    if (out_.size() >= (1 << 16)) send();
  }

  void send() {
    for (std::size_t at = 0; at < out_.size();) {
      const ssize_t n = ::write(1, out_.data() + at, out_.size() - at);
      if (n <= 0) std::_Exit(0);
      at += static_cast<std::size_t>(n);
    }
    out_.clear();
  }

  std::string path_;
  std::array<char, 256> lower_{};
  std::string text_;
  std::vector<std::pair<std::size_t, std::size_t>> fragments_;  // begin and size in text_
  std::size_t fragment_begin_ = 0;
  std::string word_;
  std::unordered_map<std::string, std::size_t> tokens_;  // word: its first fragment
  std::string out_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--dir") == 0) folder = argv[i + 1];
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: floor_responder --dir FOLDER [--clock HH:MM:SS]\n");
    return 2;
  }
  Floor floor(folder);
  if (!floor.load()) {
    std::fprintf(stderr, "floor_responder: no knowledge file in %s\n", folder.c_str());
    return 1;
  }
  floor.run();
  return 0;
}
