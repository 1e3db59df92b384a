// Password hashing primitives from OpenSSL's libcrypto.
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

#include "platform/password_hash.h"

namespace ilvea {

bool pbkdf2_sha256(std::string_view secret, std::string_view salt, unsigned iterations,
                   unsigned char* out, std::size_t out_size) {
  if (secret.size() > INT_MAX || salt.size() > INT_MAX || iterations > INT_MAX) return false;
  return PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                           reinterpret_cast<const unsigned char*>(salt.data()),
                           static_cast<int>(salt.size()), static_cast<int>(iterations),
                           EVP_sha256(), static_cast<int>(out_size), out) == 1;
}

bool random_bytes(unsigned char* out, std::size_t size) {
  return size <= INT_MAX && RAND_bytes(out, static_cast<int>(size)) == 1;
}

}  // namespace ilvea
