// Argon2id and wiping from libsodium.
#include <sodium.h>

#include "platform/password_hash.h"

namespace ilvea {
namespace {

// libsodium's interactive limits: 2 passes over 64 MiB, about 90 ms a guess on
// one core here, and 64 MiB for every guess on a GPU.
constexpr unsigned long long kPasses = 2;
constexpr std::size_t kMemory = std::size_t{64} << 20;

bool ready() {
  static const bool initialised = sodium_init() >= 0;
  return initialised;
}

}  // namespace

bool argon2id_available() { return ready(); }

std::optional<std::string> argon2id_hash(std::string_view secret) {
  if (!ready()) return std::nullopt;
  char stored[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(stored, secret.data(), secret.size(), kPasses, kMemory,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(stored);
}

bool argon2id_verify(std::string_view secret, const std::string& stored) {
  return ready() && crypto_pwhash_str_verify(stored.c_str(), secret.data(), secret.size()) == 0;
}

void wipe(void* data, std::size_t size) { sodium_memzero(data, size); }

}  // namespace ilvea
