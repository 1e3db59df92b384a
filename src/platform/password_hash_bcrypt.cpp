// Password hashing primitives from Windows' CNG (bcrypt.dll) and the system.
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

#include "platform/password_hash.h"

namespace ilvea {

bool pbkdf2_sha256(std::string_view secret, std::string_view salt, unsigned iterations,
                   unsigned char* out, std::size_t out_size) {
  if (secret.size() > ULONG_MAX || salt.size() > ULONG_MAX || out_size > ULONG_MAX) return false;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                  BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
    return false;
  }
  // CNG takes the texts as writable pointers but only reads them.
  const NTSTATUS status = BCryptDeriveKeyPBKDF2(
      algorithm, reinterpret_cast<PUCHAR>(const_cast<char*>(secret.data())),
      static_cast<ULONG>(secret.size()), reinterpret_cast<PUCHAR>(const_cast<char*>(salt.data())),
      static_cast<ULONG>(salt.size()), iterations, out, static_cast<ULONG>(out_size), 0);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return BCRYPT_SUCCESS(status);
}

// No Argon2id on Windows: Debian packages no libsodium for mingw-w64, and CNG
// has none. New hashes there are PBKDF2.
bool argon2id_available() { return false; }
std::optional<std::string> argon2id_hash(std::string_view) { return std::nullopt; }
bool argon2id_verify(std::string_view, const std::string&) { return false; }

void wipe(void* data, std::size_t size) { SecureZeroMemory(data, size); }

bool random_bytes(unsigned char* out, std::size_t size) {
  return size <= ULONG_MAX && BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, static_cast<ULONG>(size),
                                                             BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace ilvea
