// Folding text for search: what a person types and what a row holds are compared without letter case and
// without the accents of Latin letters, so "electricite", "ÉLECTRICITÉ" and "électricité" all find
// "Électricité". The same folding is registered as the SQL function search_fold() on every connection, beside
// search_trigrams(), which the schema's search index is built from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

namespace zellivant::store {

// `text` (UTF-8) with ASCII letters in lower case and the letters of Latin-1 and Latin Extended-A
// (U+00C0 to U+017F) as their plain lower-case base letters ("É" → "e", "Œ" → "oe", "ß" → "ss"). Every other
// character, and any byte that is not valid UTF-8, is kept as it is. Deterministic and locale-free.
std::string fold_for_search(std::string_view text);

// The distinct runs of three characters (UTF-8 sequences; a byte that is not part of one counts alone) of
// `text` folded, in the order they first appear. Text of fewer than three characters has none.
std::vector<std::string> search_trigrams(std::string_view text);

// Registers on `db`, deterministic and innocuous so that queries, indexes and triggers may use them:
// - search_fold(text): NULL for NULL, a number its text folded;
// - search_trigrams(text, ...): the trigrams of all its arguments (NULLs skipped) as one JSON array of
//   distinct strings in the order they first appear, for json_each().
// Returns the SQLite result code.
int register_search_fold(sqlite3* db);

}  // namespace zellivant::store
