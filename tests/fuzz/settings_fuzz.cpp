// The settings file: any text parses and is written back as read, and a value
// set is the value read back, also from the written file. The access code is checked
// against whatever the file stores, and damaged settings unlock nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/access_code.h"
#include "platform/password_hash.h"
#include "platform/settings.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// The text as Settings writes it back: each line ended by LF, one CR before an
// LF dropped, unless the line ends in a CR of its own.
std::string as_written(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += line;
    if (!line.empty() && line.back() == '\r') out += '\r';
    out += '\n';
    text = end == std::string_view::npos ? "" : text.substr(end + 1);
  }
  return out;
}

// A value as a setting can hold it: one line with no control characters (a
// line holding one is no setting), no blanks around it.
std::string as_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 0x20 && b != 0x7F) || c == '\t') out += c;
  }
  const auto first = out.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

// A slow hash costs what the stored text asks for: beyond 4 digits of PBKDF2
// iterations one check takes longer than a fuzzing run can wait, and Argon2id
// (libsodium's own parsing) may ask for a gigabyte.
bool cheap_to_verify(std::string_view stored) {
  if (stored.starts_with("$argon2")) return false;
  for (std::string_view scheme : {"$pbkdf2-sha256$i=", "pbkdf2-sha256$"}) {
    if (!stored.starts_with(scheme)) continue;
    const std::string_view rest = stored.substr(scheme.size());
    const std::string_view iterations = rest.substr(0, rest.find('$'));
    return iterations.size() <= 4 ||
           iterations.find_first_not_of("0123456789") != std::string_view::npos;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  const std::string_view rest = nul == std::string_view::npos ? "" : input.substr(nul + 1);

  ilvea::Settings settings = ilvea::Settings::parse(text);
  require(settings.text() == as_written(text));
  // Written back unchanged, the file still holds the same access code.
  require(ilvea::Settings::parse(settings.text()).get(ilvea::AccessCode::kSettingName) ==
          settings.get(ilvea::AccessCode::kSettingName));

  // Damaged settings never unlock with the public default, and say why.
  if (!settings.damage().empty()) {
    std::string problem;
    ilvea::AccessCode locked = ilvea::AccessCode::from_settings(settings, &problem);
    require(!problem.empty() && locked.check(ilvea::AccessCode::kDefaultCode).kind !=
                                    ilvea::AccessVerdict::Kind::kRight);
  }

  if (const auto stored = settings.get(ilvea::AccessCode::kSettingName)) {
    if (cheap_to_verify(*stored)) {
      ilvea::AccessCode code(*stored);
      code.check(rest);
      ilvea::verify_password(rest, *stored);
    }
  }
  // A refused code is refused with a reason.
  const ilvea::Status checked = ilvea::AccessCode::check_new_code(rest);
  if (!checked.ok() && checked.message().empty()) std::abort();

  const std::string value = as_value(rest);
  for (const char* name : {ilvea::AccessCode::kSettingName, "irc.link"}) {
    settings.set(name, value);
    require(settings.get(name) == value);
    require(ilvea::Settings::parse(settings.text()).get(name) == value);
  }
  return 0;
}
