/*
 * Drives JsonWriter through a table of small call sequences and compares the text it appends with
 * the exact expected JSON. The cases cover escaping, replacement of malformed UTF-8, number
 * formatting and the placing of separators.
 */
#include "store/json_writer.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zellivant::store {
namespace {

struct Case {
  const char* name;
  std::function<void(JsonWriter&)> write;
  std::string expected;
};

// Malformed UTF-8 is replaced byte by byte with U+FFFD (EF BF BD): the cut-off pair E2 82 yields
// two of them, and F4 90 80 80 yields four. The control character case passes a length of 4
// because its first byte is NUL, which would otherwise end the string.
TEST(JsonWriter, WritesValidJsonText) {
  const Case cases[] = {
      {"plain string", [](JsonWriter& w) { w.string("abc"); }, R"("abc")"},
      {"quote and backslash", [](JsonWriter& w) { w.string(R"(a"b\c)"); }, R"("a\"b\\c")"},
      {"short escapes", [](JsonWriter& w) { w.string("\b\f\n\r\t"); }, R"("\b\f\n\r\t")"},
      {"other control characters", [](JsonWriter& w) { w.string(std::string("\x00\x01\x1f\x7f", 4)); },
       "\"\\u0000\\u0001\\u001f\x7f\""},
      {"valid UTF-8 passes through", [](JsonWriter& w) { w.string("pièce €😀"); }, "\"pièce €😀\""},
      {"stray continuation byte", [](JsonWriter& w) { w.string("a\x80z"); }, "\"a\xEF\xBF\xBDz\""},
      {"truncated sequence at end", [](JsonWriter& w) { w.string("a\xE2\x82"); },
       "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"overlong encoding", [](JsonWriter& w) { w.string("\xC0\xAF"); }, "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"encoded surrogate", [](JsonWriter& w) { w.string("\xED\xA0\x80"); },
       "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"above U+10FFFF", [](JsonWriter& w) { w.string("\xF4\x90\x80\x80"); },
       "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"int64 limits",
       [](JsonWriter& w) {
         w.begin_array();
         w.integer(std::numeric_limits<int64_t>::min());
         w.integer(std::numeric_limits<int64_t>::max());
         w.end_array();
       },
       "[-9223372036854775808,9223372036854775807]"},
      {"doubles in shortest round-trip form",
       [](JsonWriter& w) {
         w.begin_array();
         // 0.1 + 0.2 needs 17 digits to read back as the same double, while 5.0 shrinks to 5.
         for (double d : {0.1, 5.0, -2.5, 1e300, 0.1 + 0.2}) w.number(d);
         w.end_array();
       },
       "[0.1,5,-2.5,1e+300,0.30000000000000004]"},
      {"non-finite doubles become null",
       [](JsonWriter& w) {
         w.begin_array();
         // JSON has no notation for NaN or infinity.
         w.number(std::nan(""));
         w.number(std::numeric_limits<double>::infinity());
         w.end_array();
       },
       "[null,null]"},
      {"nesting and separators",
       [](JsonWriter& w) {
         // The calls never ask for a comma or colon; the writer must place them itself, also after
         // a nested container closes and around empty ones.
         w.begin_array();
         w.begin_object();
         w.key("a");
         w.null();
         w.key("b\"");
         w.begin_array();
         w.boolean(true);
         w.boolean(false);
         w.end_array();
         w.key("c");
         w.begin_object();
         w.end_object();
         w.end_object();
         w.begin_array();
         w.end_array();
         w.end_array();
       },
       R"([{"a":null,"b\"":[true,false],"c":{}},[]])"},
  };
  for (const Case& c : cases) {
    std::string out;
    // A new writer for each case keeps separator state from leaking into the next one.
    JsonWriter writer(&out);
    c.write(writer);
    EXPECT_EQ(out, c.expected) << c.name;
    // Guards the table itself: an expected text that is not valid JSON would fail here even if the
    // writer matched it.
    EXPECT_TRUE(nlohmann::json::accept(out)) << c.name << ": " << out;
  }
}

}  // namespace
}  // namespace zellivant::store
