// The receipt's bytes are built in the page; what the host does with them is take the arguments of
// print_raw_bytes apart and pick the destination. The arguments come as JSON; the print scheduler is a
// socket that does not exist, so every well-formed job ends at "not found" without printing anything.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/scratch.h"
#include "host/printers.h"

namespace {

using namespace zellivant;

const host::Command& print_command() {
  setenv("CUPS_SERVER", (fuzzing::scratch_dir() / "no-scheduler.sock").c_str(), 1);
  static host::CommandTable table;
  host::register_printer_commands(table);
  return *table.find("print_raw_bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const host::Command& command = print_command();
  const auto args = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) return 0;
  const Outcome outcome = command.handler(args);
  if (outcome.ok() || outcome.error().empty()) __builtin_trap();
  if (args.is_object() && args.contains("printerName") && args["printerName"].is_string()) {
    const std::string wanted = args["printerName"];
    (void)host::trim_description(wanted);
    (void)host::choose_destination({{wanted, wanted, false}, {" x ", "y", true}}, wanted);
  }
  return 0;
}
