// Folding text for search: what a person types and what a row holds are compared without letter case and
// without the accents of Latin letters, so "electricite", "ÉLECTRICITÉ" and "électricité" all find
// "Électricité". The same folding is registered as the SQL function search_fold() on every connection.
#pragma once

#include <string>
#include <string_view>

#include <sqlite3.h>

namespace zellivant::store {

// `text` (UTF-8) with ASCII letters in lower case and the letters of Latin-1 and Latin Extended-A
// (U+00C0 to U+017F) as their plain lower-case base letters ("É" → "e", "Œ" → "oe", "ß" → "ss"). Every other
// character, and any byte that is not valid UTF-8, is kept as it is. Deterministic and locale-free.
std::string fold_for_search(std::string_view text);

// Registers search_fold(text) on `db`: deterministic and innocuous, so queries (and indexes) may use it. A
// NULL argument gives NULL, a number its text folded. Returns the SQLite result code.
int register_search_fold(sqlite3* db);

}  // namespace zellivant::store
