#include "platform/password_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace ilvea {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 52907418 in the older form, as an earlier version stored it.
constexpr char kOlderDefault[] =
    "pbkdf2-sha256$25000$rF3gQxU63fXL/9VUMNDCDA==$bK3BCHp28iEtB1CrP1nAlzZf585RRxyUK5iFeVKxc1E=";
// 52907418 in the PBKDF2 form that Windows builds store, with few iterations.
constexpr char kPbkdf2Default[] =
    "$pbkdf2-sha256$i=1000$c2FsdHNhbHRzYWx0c2FsdA$hyfWWOXgPksFcEwn/Ti3pjkZopHRhZUC3WGXbfkYg4c";

TEST(PasswordHashTest, StoredFormsVerifyTheirCodeOnly) {
  std::vector<std::string> stored = {kOlderDefault, kPbkdf2Default};
  if (argon2id_available()) stored.push_back(hash_password("52907418").value());
  for (const std::string& hash : stored) {
    SCOPED_TRACE(hash);
    EXPECT_TRUE(stored_hash_problem(hash).empty()) << stored_hash_problem(hash);
    EXPECT_TRUE(verify_password("52907418", hash));
    for (const char* wrong : {"52907419", "5290741", "", "52907418 ", "529074188"}) {
      EXPECT_FALSE(verify_password(wrong, hash)) << wrong;
    }
  }
  EXPECT_TRUE(is_older_form(kOlderDefault));
  EXPECT_FALSE(is_older_form(kPbkdf2Default));
}

// A comparison that looked at part of the digest only would let a guesser
// through after a few hundred tries.
TEST(PasswordHashTest, DigestChangedAtAnyOneCharacterRejectsTheRightCode) {
  std::vector<std::string> stored = {kOlderDefault, kPbkdf2Default};
  if (argon2id_available()) stored.push_back(hash_password("52907418").value());
  for (const std::string& hash : stored) {
    SCOPED_TRACE(hash);
    const std::size_t digest = hash.rfind('$') + 1;
    const std::size_t end =
        hash.find('=', digest) == std::string::npos ? hash.size() : hash.find('=', digest);
    for (std::size_t at = digest; at < end; ++at) {
      // Another letter of the alphabet that differs in a high bit, so that
      // even the last character changes a byte of the digest.
      std::string changed = hash;
      const auto index = static_cast<std::size_t>(
          std::char_traits<char>::find(kAlphabet, 64, changed[at]) - kAlphabet);
      changed[at] = kAlphabet[(index + 16) % 64];
      EXPECT_FALSE(verify_password("52907418", changed)) << "changed at " << at - digest;
    }
  }
}

TEST(PasswordHashTest, NewHashesAreSaltedSlowAndSayTheirParameters) {
  const auto first = hash_password(
      "segreto\xE8"
      "1");
  const auto second = hash_password(
      "segreto\xE8"
      "1");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  const std::string scheme =
      argon2id_available() ? "$argon2id$v=19$m=65536,t=2,p=1$" : "$pbkdf2-sha256$i=600000$";
  EXPECT_EQ(first->rfind(scheme, 0), 0u) << *first;
  EXPECT_FALSE(is_older_form(*first));
  EXPECT_TRUE(
      verify_password("segreto\xE8"
                      "1",
                      *first));
  EXPECT_TRUE(
      verify_password("segreto\xE8"
                      "1",
                      *second));
  EXPECT_FALSE(verify_password("segreto1", *first));
}

TEST(PasswordHashTest, MalformedStoredTextsMatchNothingAndSaySo) {
  const std::string digest = "$jnIsKV6zcOJ0ZhOCMBJYkL5K29TOfZPTnDxQxH8eV1Q";
  const std::string argon_tail =
      "$c2FsdHNhbHRzYWx0c2FsdA$jnIsKV6zcOJ0ZhOCMBJYkL5K29TOfZPTnDxQxH8eV1Q";
  const std::string cases[] = {
      "",
      "x",
      "pbkdf2-sha256$$$",
      "md5$1$AAAA$AAAA",
      std::string(kPbkdf2Default) + "$",
      std::string(kPbkdf2Default).substr(0, sizeof kPbkdf2Default - 5),
      "$pbkdf2-sha256$i=0$c2FsdA" + digest,
      "$pbkdf2-sha256$i=99999999999$c2FsdA" + digest,
      "$pbkdf2-sha256$i=10$!!!!" + digest,
      "$pbkdf2-sha256$i=10$" + digest,
      // Argon2id whose parameters would take all the memory, or many minutes.
      "$argon2id$v=19$m=4194304,t=2,p=1" + argon_tail,
      "$argon2id$v=19$m=65536,t=1000,p=1" + argon_tail,
      // A hand-edited hash just past the ceilings: 1 GiB and 32 passes, more
      // than 256 MiB, more than 10 passes, more than 3 million iterations.
      "$argon2id$v=19$m=1048576,t=32,p=1" + argon_tail,
      "$argon2id$v=19$m=262145,t=2,p=1" + argon_tail,
      "$argon2id$v=19$m=65536,t=11,p=1" + argon_tail,
      "$pbkdf2-sha256$i=3000001$c2FsdA" + digest,
      "$argon2id$v=19$m=65536,t=2,p=4" + argon_tail,
      "$argon2id$v=19$m=65536,t=2" + argon_tail,
      "$argon2i$v=19$m=65536,t=2,p=1" + argon_tail,
  };
  for (const std::string& bad : cases) {
    EXPECT_FALSE(verify_password("52907418", bad)) << bad;
    EXPECT_FALSE(stored_hash_problem(bad).empty()) << bad;
  }
  // The ceilings themselves are still understood.
  EXPECT_EQ(stored_hash_problem("$pbkdf2-sha256$i=3000000$c2FsdA" + digest), "");
  if (argon2id_available()) {
    EXPECT_EQ(stored_hash_problem("$argon2id$v=19$m=262144,t=10,p=1" + argon_tail), "");
  }
}

}  // namespace
}  // namespace ilvea
