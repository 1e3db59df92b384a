// Salted password hashing for the access code, through the platform's
// maintained cryptography library (OpenSSL on Linux, CNG on Windows).
//
// A stored hash reads "pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and hash
// in base64: the same text on every platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ilvea {

/// Returns the stored form of `secret` with a new random salt, or nothing when
/// the platform could give no random salt.
std::optional<std::string> hash_password(std::string_view secret);
/// Returns true iff `secret` is the one that `stored` was made from. A stored
/// text that is not understood matches nothing.
bool verify_password(std::string_view secret, std::string_view stored);

// The platform primitives, one file per library.
bool pbkdf2_sha256(std::string_view secret, std::string_view salt, unsigned iterations,
                   unsigned char* out, std::size_t out_size);
bool random_bytes(unsigned char* out, std::size_t size);

}  // namespace ilvea
