#include "platform/password_hash.h"

#include <gtest/gtest.h>

#include "platform/access_code.h"

namespace ilvea {
namespace {

// The stored default was made on another platform: every build must verify it.
TEST(PasswordHashTest, DefaultHashVerifiesTheDefaultCodeOnly) {
  EXPECT_TRUE(verify_password("52907418", AccessCode::default_hash()));
  for (const char* wrong : {"52907419", "5290741", "", "52907418 "}) {
    EXPECT_FALSE(verify_password(wrong, AccessCode::default_hash())) << wrong;
  }
}

TEST(PasswordHashTest, NewHashesAreSaltedAndVerify) {
  const auto first = hash_password("segreto\xE8");
  const auto second = hash_password("segreto\xE8");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->rfind("pbkdf2-sha256$25000$", 0), 0u) << *first;
  EXPECT_TRUE(verify_password("segreto\xE8", *first));
  EXPECT_TRUE(verify_password("segreto\xE8", *second));
  EXPECT_FALSE(verify_password("segreto", *first));
}

}  // namespace
}  // namespace ilvea
