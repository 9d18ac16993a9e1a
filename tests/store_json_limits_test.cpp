#include "store/json_limits.h"

#include <string>

#include <gtest/gtest.h>

namespace zellivant::store {
namespace {

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonLimits, RefusesWhatWouldBreakTheParserAndAcceptsTheRest) {
  const JsonLimits limits{.max_bytes = 1024, .max_depth = 4, .max_string_bytes = 8};
  struct Case {
    std::string text;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {
      {nested(4), nullptr},
      {nested(5), "nested deeper than 4 levels"},
      {R"({"a":{"b":{"c":[1]}}})", nullptr},
      {R"({"a":{"b":{"c":[{}]}}})", "nested deeper than 4 levels"},
      // Brackets inside strings, escaped quotes among them, are text, not nesting.
      {R"(["[[[[[[", "\"[[[[["])", nullptr},
      {R"(["12345678"])", nullptr},
      {R"(["123456789"])", "a text longer than 8 bytes"},
      {std::string(1025, ' '), "larger than 1 KB"},
      // Closing more than was opened is the parser's business, not a reason to miscount.
      {"]]]" + nested(4), nullptr},
  };
  for (const Case& c : cases) {
    const Status status = check_json_limits(c.text, limits);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(status.ok()) << c.text << ": " << status.error();
    } else {
      ASSERT_FALSE(status.ok()) << c.text;
      EXPECT_EQ(status.error(), c.refusal) << c.text;
    }
  }
}

TEST(JsonLimits, DefaultsAllowDeepButSaneDocumentsAndRefuseHostileOnes) {
  EXPECT_TRUE(check_json_limits(nested(64), {}).ok());
  EXPECT_FALSE(check_json_limits(nested(65'000), {}).ok());
}

}  // namespace
}  // namespace zellivant::store
