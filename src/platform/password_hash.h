// Salted slow hashing of the access code, through maintained cryptography
// libraries: libsodium's Argon2id where it is (Linux), OpenSSL's or CNG's
// PBKDF2 otherwise (Windows, where no libsodium package is at hand).
//
// A stored hash says its scheme and parameters, so hashes made with other
// parameters, or by an older version, still verify:
//   $argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>   (libsodium's own form)
//   $pbkdf2-sha256$i=600000$<salt>$<hash>
//   pbkdf2-sha256$25000$<salt>$<hash>             (the older form; verified only)
// Salt and hash are base64. Nothing else is stored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ilvea {

/// Returns the stored form of `secret` with a new random salt, in the
/// strongest scheme this build has, or nothing when no salt could be had.
std::optional<std::string> hash_password(std::string_view secret);
/// Returns true iff `secret` is the one that `stored` was made from. A stored
/// text that is not understood matches nothing.
bool verify_password(std::string_view secret, std::string_view stored);
/// Returns an empty text when `stored` is a stored form this build can verify,
/// or else what is wrong with it (Windows-1252).
std::string stored_hash_problem(std::string_view stored);
/// True iff `stored` is of the older form, which a new hash replaces.
bool is_older_form(std::string_view stored);

// The primitives, one file per library.
bool pbkdf2_sha256(std::string_view secret, std::string_view salt, unsigned iterations,
                   unsigned char* out, std::size_t out_size);
bool random_bytes(unsigned char* out, std::size_t size);
/// Overwrites memory that held a secret, in a way the compiler keeps.
void wipe(void* data, std::size_t size);
/// True iff this build has Argon2id.
bool argon2id_available();
/// Argon2id in libsodium's stored form; nothing where this build has none.
std::optional<std::string> argon2id_hash(std::string_view secret);
/// False where this build has no Argon2id.
bool argon2id_verify(std::string_view secret, const std::string& stored);

}  // namespace ilvea
