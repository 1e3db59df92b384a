#include "platform/password_hash.h"

#include <array>
#include <charconv>

namespace ilvea {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr unsigned kIterations = 25000;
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
    out += i + 1 < size ? kAlphabet[(triple >> 6) & 63] : '=';
    out += i + 2 < size ? kAlphabet[triple & 63] : '=';
  }
  return out;
}

std::optional<std::string> unbase64(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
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

std::optional<std::string> derive(std::string_view secret, std::string_view salt,
                                  unsigned iterations) {
  std::array<unsigned char, kHashSize> hash{};
  if (!pbkdf2_sha256(secret, salt, iterations, hash.data(), hash.size())) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(hash.data()), hash.size());
}

}  // namespace

std::optional<std::string> hash_password(std::string_view secret) {
  std::array<unsigned char, kSaltSize> salt{};
  if (!random_bytes(salt.data(), salt.size())) return std::nullopt;
  const std::string_view salt_text(reinterpret_cast<const char*>(salt.data()), salt.size());
  const std::optional<std::string> hash = derive(secret, salt_text, kIterations);
  if (!hash) return std::nullopt;
  return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" +
         base64(salt.data(), salt.size()) + "$" +
         base64(reinterpret_cast<const unsigned char*>(hash->data()), hash->size());
}

bool verify_password(std::string_view secret, std::string_view stored) {
  std::array<std::string_view, 4> fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto dollar = stored.find('$');
    if ((dollar == std::string_view::npos) != (i == fields.size() - 1)) return false;
    fields[i] = stored.substr(0, dollar);
    stored = dollar == std::string_view::npos ? std::string_view() : stored.substr(dollar + 1);
  }
  unsigned iterations = 0;
  const auto [end, error] =
      std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), iterations);
  if (fields[0] != kScheme || error != std::errc() || end != fields[1].data() + fields[1].size() ||
      iterations == 0 || iterations > 10'000'000) {
    return false;
  }
  const std::optional<std::string> salt = unbase64(fields[2]);
  const std::optional<std::string> expected = unbase64(fields[3]);
  if (!salt || !expected || expected->size() != kHashSize) return false;
  const std::optional<std::string> hash = derive(secret, *salt, iterations);
  return hash && same_bytes(*hash, *expected);
}

}  // namespace ilvea
