// A believable Moroccan wholesaler for demonstrations: its company identity, two accounts, catalogue,
// clients, sales representatives, drivers, several months of documents and a portfolio of cheques and
// bills falling due around today.
#pragma once

#include <cstdint>

#include "cloud/cloud_store.h"

namespace zellivant::cloud {

// The demonstration accounts: the owner and an administrator of the wholesaler's workspace.
inline constexpr const char* kDemoAccountEmails[] = {"youssef.benali@atlas-distribution.ma",
                                                     "salma.elidrissi@atlas-distribution.ma"};
// Their password unless the service is told another (the README names it).
inline constexpr const char* kDemoPassword = "atlas-demo";

// Fills an empty `store` (one without accounts); does nothing to a store that has some. Dates are laid
// out around `today_ms` (milliseconds since 1970-01-01 UTC); the same day always gives the same data.
void seed_demo(CloudStore& store, int64_t today_ms);

}  // namespace zellivant::cloud
