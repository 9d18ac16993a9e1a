// Folding text for search: what a person types and what a row holds are compared without letter case and
// without the accents of Latin letters, so "electricite", "ÉLECTRICITÉ" and "électricité" all find
// "Électricité". The same folding is registered as the SQL function search_fold() on every connection, beside
// search_runs(), which the schema's search index is built from (and search_trigrams(), which its first
// form was built from, for the migrations that built it).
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

// What the search index holds for `text`: the distinct runs of `text` folded that start at each of its
// characters, three characters long or, on its last two, as many as are left ("Café" → "caf", "afe", "fe",
// "e"), in the order they first appear. Each piece of up to three characters of the folded text starts
// one of them, so a search of one or two characters narrows too: by the runs that start with it.
std::vector<std::string> search_runs(std::string_view text);

// Registers on `db`, deterministic and innocuous so that queries, indexes and triggers may use them:
// - search_fold(text): NULL for NULL, a number its text folded;
// - search_trigrams(text, ...): the trigrams of all its arguments (NULLs skipped) as one JSON array of
//   distinct strings in the order they first appear, for json_each();
// - search_runs(text, ...): the same of their search_runs().
// Returns the SQLite result code.
int register_search_fold(sqlite3* db);

}  // namespace zellivant::store
