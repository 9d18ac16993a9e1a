#include "store/search_fold.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <utility>

namespace zellivant::store {
namespace {

// The folded form of U+00C0 to U+017F, generated from the Unicode decompositions (base letter, marks
// dropped, lower case), with the letters that have no decomposition spelled out (Æ, Œ, ß, Ø, Ł, Þ …).
// "" keeps the character as it is (× and ÷).
constexpr std::array<const char*, 0x180 - 0xC0> kLatinFolds = {
    "a", "a", "a",  "a",  "a", "a", "ae", "c",   // U+00C0
    "e", "e", "e",  "e",  "i", "i", "i",  "i",   // U+00C8
    "d", "n", "o",  "o",  "o", "o", "o",  "",    // U+00D0
    "o", "u", "u",  "u",  "u", "y", "th", "ss",  // U+00D8
    "a", "a", "a",  "a",  "a", "a", "ae", "c",   // U+00E0
    "e", "e", "e",  "e",  "i", "i", "i",  "i",   // U+00E8
    "d", "n", "o",  "o",  "o", "o", "o",  "",    // U+00F0
    "o", "u", "u",  "u",  "u", "y", "th", "y",   // U+00F8
    "a", "a", "a",  "a",  "a", "a", "c",  "c",   // U+0100
    "c", "c", "c",  "c",  "c", "c", "d",  "d",   // U+0108
    "d", "d", "e",  "e",  "e", "e", "e",  "e",   // U+0110
    "e", "e", "e",  "e",  "g", "g", "g",  "g",   // U+0118
    "g", "g", "g",  "g",  "h", "h", "h",  "h",   // U+0120
    "i", "i", "i",  "i",  "i", "i", "i",  "i",   // U+0128
    "i", "i", "ij", "ij", "j", "j", "k",  "k",   // U+0130
    "k", "l", "l",  "l",  "l", "l", "l",  "l",   // U+0138
    "l", "l", "l",  "n",  "n", "n", "n",  "n",   // U+0140
    "n", "n", "n",  "n",  "o", "o", "o",  "o",   // U+0148
    "o", "o", "oe", "oe", "r", "r", "r",  "r",   // U+0150
    "r", "r", "s",  "s",  "s", "s", "s",  "s",   // U+0158
    "s", "s", "t",  "t",  "t", "t", "t",  "t",   // U+0160
    "u", "u", "u",  "u",  "u", "u", "u",  "u",   // U+0168
    "u", "u", "u",  "u",  "w", "w", "y",  "y",   // U+0170
    "y", "z", "z",  "z",  "z", "z", "z",  "s",   // U+0178
};

// The length of the valid two-byte UTF-8 sequence at `at` that encodes U+00C0 to U+017F, and its code
// point; 0 when the bytes there are anything else.
int latin_letter_at(std::string_view text, size_t at, uint32_t* code_point) {
  if (at + 1 >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  const auto trail = static_cast<unsigned char>(text[at + 1]);
  if (lead < 0xC3 || lead > 0xC5 || (trail & 0xC0) != 0x80) return 0;
  *code_point = ((lead & 0x1Fu) << 6) | (trail & 0x3Fu);
  return *code_point >= 0xC0 ? 2 : 0;
}

// Appends `text` folded to `*out`.
void fold_into(std::string_view text, std::string* out) {
  std::string& folded = *out;
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      folded.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : text[at]);
      ++at;
      continue;
    }
    uint32_t code_point = 0;
    const int length = latin_letter_at(text, at, &code_point);
    const char* replacement = length > 0 ? kLatinFolds[code_point - 0xC0] : "";
    if (replacement[0] != '\0') {
      folded.append(replacement);
      at += static_cast<size_t>(length);
    } else {
      folded.push_back(text[at]);
      ++at;
    }
  }
}

void search_fold_function(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (bytes == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  const std::string_view text(bytes, static_cast<size_t>(sqlite3_value_bytes(argv[0])));
  // A search folds every row of a list at each keystroke: text that folds to itself is handed back as it
  // is, the rest is folded into one buffer per thread rather than a new string per row.
  bool unchanged = true;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || (c >= 'A' && c <= 'Z')) {
      unchanged = false;
      break;
    }
  }
  if (unchanged) {
    sqlite3_result_value(context, argv[0]);
    return;
  }
  thread_local std::string folded;
  folded.clear();
  fold_into(text, &folded);
  sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// The length of the character that starts at `at`: its UTF-8 sequence, or one byte where the bytes there
// are not a complete sequence (so that text that is not UTF-8 still splits, byte by byte).
size_t character_length(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (at + length > text.size()) return 1;
  for (size_t next = 1; next < length; ++next) {
    if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// `text` as a JSON string, quotes included.
void append_json_string(std::string_view text, std::string* out) {
  out->push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
    } else if (byte < 0x20) {
      static constexpr char kDigits[] = "0123456789abcdef";
      out->append("\\u00");
      out->push_back(kDigits[byte >> 4]);
      out->push_back(kDigits[byte & 15]);
    } else {
      out->push_back(c);
    }
  }
  out->push_back('"');
}

// The distinct runs of `text` folded that start at each of its characters, three characters long, in the
// order they first appear; with `shorter_at_end`, the runs that start on its last two characters too.
std::vector<std::string> runs_of(std::string_view text, bool shorter_at_end) {
  constexpr size_t kRun = 3;
  const std::string folded = fold_for_search(text);
  std::vector<size_t> starts;
  for (size_t at = 0; at < folded.size(); at += character_length(folded, at)) starts.push_back(at);
  const size_t characters = starts.size();
  starts.push_back(folded.size());
  std::set<std::string> seen;
  std::vector<std::string> runs;
  for (size_t first = 0; first < characters; ++first) {
    const size_t end = std::min(first + kRun, characters);
    if (end - first < kRun && !shorter_at_end) break;
    std::string run = folded.substr(starts[first], starts[end] - starts[first]);
    if (seen.insert(run).second) runs.push_back(std::move(run));
  }
  return runs;
}

// The JSON array of the distinct runs `runs_in` finds in the arguments (NULLs skipped), in the order they
// first appear, for json_each().
void runs_function(sqlite3_context* context, int argc, sqlite3_value** argv,
                   std::vector<std::string> (*runs_in)(std::string_view)) {
  std::set<std::string> seen;
  std::string json = "[";
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
    if (bytes == nullptr) {
      sqlite3_result_error_nomem(context);
      return;
    }
    for (std::string& run :
         runs_in(std::string_view(bytes, static_cast<size_t>(sqlite3_value_bytes(argv[i]))))) {
      if (!seen.insert(run).second) continue;
      if (json.size() > 1) json.push_back(',');
      append_json_string(run, &json);
    }
  }
  json.push_back(']');
  sqlite3_result_text(context, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
}

void search_trigrams_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  runs_function(context, argc, argv, search_trigrams);
}

void search_runs_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  runs_function(context, argc, argv, search_runs);
}

}  // namespace

std::vector<std::string> search_trigrams(std::string_view text) {
  return runs_of(text, /*shorter_at_end=*/false);
}

std::vector<std::string> search_runs(std::string_view text) { return runs_of(text, /*shorter_at_end=*/true); }

std::string fold_for_search(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  fold_into(text, &folded);
  return folded;
}

int register_search_fold(sqlite3* db) {
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  const int folded = sqlite3_create_function_v2(db, "search_fold", 1, kFlags, nullptr, search_fold_function,
                                                nullptr, nullptr, nullptr);
  if (folded != SQLITE_OK) return folded;
  const int trigrams = sqlite3_create_function_v2(db, "search_trigrams", -1, kFlags, nullptr,
                                                  search_trigrams_function, nullptr, nullptr, nullptr);
  if (trigrams != SQLITE_OK) return trigrams;
  return sqlite3_create_function_v2(db, "search_runs", -1, kFlags, nullptr, search_runs_function, nullptr,
                                    nullptr, nullptr);
}

}  // namespace zellivant::store
