/*
 * Checks UUID text parsing, rejection of malformed text, and the bits that a version 4 UUID fixes.
 */
#include "port/uuid.hpp"

#include <gtest/gtest.h>

#include "text/error_kinds.hpp"

namespace ostrevane::port {
namespace {

TEST(Uuid, ParsesEitherCaseAndWritesLowerCase) {
  const Uuid uuid = Uuid::parse("00112233-4455-6677-8899-AABBCCDDEEFF");
  EXPECT_EQ(uuid.bytes()[0], 0x00);
  EXPECT_EQ(uuid.bytes()[15], 0xFF);
  EXPECT_EQ(uuid.toString(), "00112233-4455-6677-8899-aabbccddeeff");
  EXPECT_EQ(Uuid().toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, RejectsEverythingButTheStandardForm) {
  // Several of these keep the right length of 36, so a length check alone would not catch them:
  // one has its hyphens moved, one a brace for a digit, one groups of 7 and 5.
  for (const char* text :
       {"", "0-0-0-0-0", "00112233-4455-6677-8899-aabbccddeef",
        "00112233-4455-6677-8899-aabbccddeeff0", "001122334455-6677-8899-aabbccddeeff-",
        "{0112233-4455-6677-8899-aabbccddeeff}", "0011223-44455-6677-8899-aabbccddeeff",
        "00112233-4455-6677-8899-aabbccddeefx"}) {
    SCOPED_TRACE(text);
    try {
      Uuid::parse(text);
      ADD_FAILURE() << "accepted";
    } catch (const InvalidArgument& e) {
      EXPECT_EQ(e.what(), std::string("Invalid UUID string: ") + text);
    }
  }
}

TEST(Uuid, Version4SetsVersionAndVariantBits) {
  Uuid::Bytes ones;
  ones.fill(0xFF);
  const std::string text = Uuid::version4From(ones).toString();
  EXPECT_EQ(text, "ffffffff-ffff-4fff-bfff-ffffffffffff");
  // Ones show that bits get cleared (FF to 4F and BF), zeros that they get set (00 to 40 and 80).
  EXPECT_EQ(Uuid::version4From(Uuid::Bytes{}).toString(), "00000000-0000-4000-8000-000000000000");
  EXPECT_EQ(Uuid::version4From(ones).version(), 4);
}

}  // namespace
}  // namespace ostrevane::port
