// The desktop's printers as the page sees them: the print scheduler's destinations, and raw jobs sent
// to one of them. Receipts reach thermal printers as ready-made printer bytes, so a job is never
// converted: the bytes arrive at the device exactly as the page built them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_table.h"
#include "store/outcome.h"

namespace zellivant::host {

// The title every job carries in the scheduler's queue.
inline constexpr const char* kRawJobTitle = "Direct ESC/POS Print Job";

// One print destination.
struct SystemPrinter {
  std::string name;         // its description, trimmed; empty when it has none
  std::string system_name;  // its queue name
  bool is_default = false;
};

// `text` (UTF-8) without Unicode white space at either end; inner white space is kept.
std::string trim_description(std::string_view text);

// The index of the first printer whose name or else system_name equals `wanted` exactly (case and
// spaces matter); each printer is tried both ways before the next one. nullopt when none matches.
std::optional<std::size_t> choose_destination(const std::vector<SystemPrinter>& printers,
                                              std::string_view wanted);

// The scheduler's destinations in the order it lists them; empty when it has none or cannot be
// reached. Never fails.
std::vector<SystemPrinter> list_system_printers();

// The page's form of `printers`: a JSON array of {name, system_name, is_default}, members in that order.
std::string system_printers_json(const std::vector<SystemPrinter>& printers);

// Sends `data` unchanged as one raw job titled kRawJobTitle to the destination choose_destination
// picks for `printer_name`, streaming it to the scheduler (no file is written). Succeeds with JSON null
// once the scheduler has accepted the job; fails with "Printer '<name>' not found on system." or
// "Failed to submit print job: <diagnostic>". An empty `data` is an empty job.
Outcome print_raw_bytes(const std::string& printer_name, std::span<const unsigned char> data);

// Registers "list_system_printers" (no arguments) and "print_raw_bytes" (`printerName` text, `data`
// array of integers 0–255), both serial so that jobs reach the scheduler in call order.
// Malformed arguments are refused before the scheduler is asked anything.
void register_printer_commands(CommandTable& table);

}  // namespace zellivant::host
