#include "platform/password_hash.h"

#include <array>
#include <charconv>
#include <vector>

namespace ilvea {
namespace {

constexpr std::string_view kOlderScheme = "pbkdf2-sha256$";
constexpr std::string_view kPbkdf2Scheme = "$pbkdf2-sha256$i=";
constexpr std::string_view kArgon2Scheme = "$argon2id$v=19$m=";
// PBKDF2 where Argon2id is missing: about 0.3 s a guess on one core here.
constexpr unsigned kIterations = 600'000;
// Ceilings for a stored hash, so that a damaged or hand-edited file cannot
// make one check take many seconds or much of the memory: beyond them the
// stored hash is damage. Five times the iterations made here; four times the
// memory and five times the passes of the Argon2id hashes made here.
constexpr unsigned kMostIterations = 3'000'000;
constexpr unsigned long kMostArgon2Memory = 256ul << 10;  // KiB: 256 MiB
constexpr unsigned long kMostArgon2Passes = 10;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kHashSize = 32;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const unsigned char* data, std::size_t size) {
  std::string out;
  for (std::size_t i = 0; i < size; i += 3) {
    const unsigned b0 = data[i];
    const unsigned b1 = i + 1 < size ? data[i + 1] : 0;
    const unsigned b2 = i + 2 < size ? data[i + 2] : 0;
    const unsigned triple = (b0 << 16) | (b1 << 8) | b2;
    out += kAlphabet[(triple >> 18) & 63];
    out += kAlphabet[(triple >> 12) & 63];
    if (i + 1 < size) out += kAlphabet[(triple >> 6) & 63];
    if (i + 2 < size) out += kAlphabet[triple & 63];
  }
  return out;
}

std::optional<std::string> unbase64(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
    if (at == nullptr) return std::nullopt;
    buffer = (buffer << 6) | static_cast<unsigned>(at - kAlphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

// Compares in time that does not depend on where the texts differ.
bool same_bytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto at = text.find(separator);
    fields.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + 1);
  }
}

template <typename Number>
bool parse_number(std::string_view text, Number most, Number* number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *number);
  return error == std::errc() && end == text.data() + text.size() && *number > 0 && *number <= most;
}

struct Pbkdf2Hash {
  unsigned iterations = 0;
  std::string salt;
  std::string hash;
};

// Reads either PBKDF2 form.
std::optional<Pbkdf2Hash> parse_pbkdf2(std::string_view stored) {
  std::string_view rest;
  if (stored.starts_with(kPbkdf2Scheme)) {
    rest = stored.substr(kPbkdf2Scheme.size());
  } else if (stored.starts_with(kOlderScheme)) {
    rest = stored.substr(kOlderScheme.size());
  } else {
    return std::nullopt;
  }
  const std::vector<std::string_view> fields = split(rest, '$');
  Pbkdf2Hash parsed;
  if (fields.size() != 3 || !parse_number(fields[0], kMostIterations, &parsed.iterations)) {
    return std::nullopt;
  }
  std::optional<std::string> salt = unbase64(fields[1]);
  std::optional<std::string> hash = unbase64(fields[2]);
  if (!salt || salt->empty() || !hash || hash->size() != kHashSize) return std::nullopt;
  parsed.salt = std::move(*salt);
  parsed.hash = std::move(*hash);
  return parsed;
}

// Checks the Argon2id form's parameters; libsodium reads the rest itself.
bool argon2_form(std::string_view stored) {
  if (!stored.starts_with(kArgon2Scheme)) return false;
  const std::vector<std::string_view> fields = split(stored.substr(kArgon2Scheme.size()), '$');
  if (fields.size() != 3) return false;
  const std::vector<std::string_view> parameters = split(fields[0], ',');
  unsigned long memory = 0;
  unsigned long passes = 0;
  if (parameters.size() != 3 || !parse_number(parameters[0], kMostArgon2Memory, &memory) ||
      !parameters[1].starts_with("t=") || !parameters[2].starts_with("p=") ||
      !parse_number(parameters[1].substr(2), kMostArgon2Passes, &passes) ||
      parameters[2] != "p=1") {
    return false;
  }
  const std::optional<std::string> salt = unbase64(fields[1]);
  const std::optional<std::string> hash = unbase64(fields[2]);
  return salt && salt->size() >= 8 && hash && hash->size() >= 16;
}

std::optional<std::string> pbkdf2(std::string_view secret, std::string_view salt,
                                  unsigned iterations) {
  std::array<unsigned char, kHashSize> hash{};
  if (!pbkdf2_sha256(secret, salt, iterations, hash.data(), hash.size())) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(hash.data()), hash.size());
}

}  // namespace

std::optional<std::string> hash_password(std::string_view secret) {
  if (std::optional<std::string> stored = argon2id_hash(secret)) return stored;
  std::array<unsigned char, kSaltSize> salt{};
  if (!random_bytes(salt.data(), salt.size())) return std::nullopt;
  const std::string_view salt_text(reinterpret_cast<const char*>(salt.data()), salt.size());
  const std::optional<std::string> hash = pbkdf2(secret, salt_text, kIterations);
  if (!hash) return std::nullopt;
  return std::string(kPbkdf2Scheme) + std::to_string(kIterations) + "$" +
         base64(salt.data(), salt.size()) + "$" +
         base64(reinterpret_cast<const unsigned char*>(hash->data()), hash->size());
}

bool verify_password(std::string_view secret, std::string_view stored) {
  if (argon2_form(stored)) {
    return argon2id_verify(secret, std::string(stored));
  }
  const std::optional<Pbkdf2Hash> parsed = parse_pbkdf2(stored);
  if (!parsed) return false;
  const std::optional<std::string> hash = pbkdf2(secret, parsed->salt, parsed->iterations);
  return hash && same_bytes(*hash, parsed->hash);
}

std::string stored_hash_problem(std::string_view stored) {
  if (argon2_form(stored)) {
    if (!argon2id_available()) {
      return "\xE8 un hash Argon2id, che questa versione di Ilvea non sa verificare";
    }
    return {};
  }
  if (parse_pbkdf2(stored)) return {};
  return "non \xE8 un hash che Ilvea conosca";
}

bool is_older_form(std::string_view stored) {
  return stored.starts_with(kOlderScheme) && parse_pbkdf2(stored).has_value();
}

}  // namespace ilvea
