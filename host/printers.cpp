#include "host/printers.h"

#include <cstdint>
#include <memory>
#include <optional>

#include <glib.h>

#include <cups/cups.h>

#include <nlohmann/json.hpp>

namespace zellivant::host {
namespace {

constexpr const char* kPrintCommand = "print_raw_bytes";

// Unicode's White_Space property: descriptions are typed by people in admin tools, and a no-break
// space copied from a document must not make a printer unreachable by the name the page shows.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point of the one well-formed UTF-8 character in [first, last), or nullopt when the bytes are not
// exactly one (overlong forms, surrogates and stray bytes included).
std::optional<char32_t> single_character(const char* first, const char* last) {
  if (first == last || !g_utf8_validate(first, last - first, nullptr) || g_utf8_next_char(first) != last) {
    return std::nullopt;
  }
  return g_utf8_get_char(first);
}

// Owns a destination list from the scheduler.
class Destinations {
 public:
  Destinations() : count_(cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_)) {
    if (count_ < 0) count_ = 0;
  }
  ~Destinations() { cupsFreeDests(count_, dests_); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;

  cups_dest_t& operator[](std::size_t index) { return dests_[index]; }

  std::vector<SystemPrinter> records() const {
    std::vector<SystemPrinter> printers;
    printers.reserve(static_cast<std::size_t>(count_));
    for (int i = 0; i < count_; ++i) {
      const cups_dest_t& dest = dests_[i];
      const char* info = cupsGetOption("printer-info", dest.num_options, dest.options);
      printers.push_back({trim_description(info != nullptr ? info : ""), dest.name, dest.is_default != 0});
    }
    return printers;
  }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_ = 0;
};

Outcome submission_failure(const char* call) {
  return Outcome::failure(std::string("Failed to submit print job: ") + call +
                          " failed: " + cupsLastErrorString());
}

// The scheduler refuses a document without bytes ("No file in print request"), so an empty job goes
// as the smallest gzip stream of nothing, which the scheduler unpacks before the device: the job
// exists and completes, and the printer receives exactly no bytes.
constexpr unsigned char kEmptyGzipStream[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
                                              0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// The scheduler's description of a destination, freed with it.
using DestInfo = std::unique_ptr<cups_dinfo_t, decltype(&cupsFreeDestInfo)>;

// Job options, freed with them.
class JobOptions {
 public:
  JobOptions() = default;
  ~JobOptions() { cupsFreeOptions(count_, options_); }
  JobOptions(const JobOptions&) = delete;
  JobOptions& operator=(const JobOptions&) = delete;
  void add(const char* name, const char* value) { count_ = cupsAddOption(name, value, count_, &options_); }
  int count() const { return count_; }
  cups_option_t* get() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

Outcome submit_raw_job(cups_dest_t& dest, std::span<const unsigned char> data) {
  const DestInfo info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, &dest), &cupsFreeDestInfo);
  if (info == nullptr) return submission_failure("cupsCopyDestInfo");

  int job_id = 0;
  if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, &dest, info.get(), &job_id, kRawJobTitle, 0, nullptr) !=
          IPP_STATUS_OK ||
      job_id == 0) {
    return submission_failure("cupsCreateDestJob");
  }

  JobOptions options;
  std::span<const unsigned char> body = data;
  if (data.empty()) {
    options.add("compression", "gzip");
    body = kEmptyGzipStream;
  }

  const char* failed_call = nullptr;
  if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, &dest, info.get(), job_id, kRawJobTitle, CUPS_FORMAT_RAW,
                            options.count(), options.get(), /*last_document=*/1) != HTTP_STATUS_CONTINUE) {
    failed_call = "cupsStartDestDocument";
  } else {
    // Sent as one request body: the scheduler spools it while we write, so nothing lands on disk here.
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(body.data()), body.size()) !=
        HTTP_STATUS_CONTINUE) {
      failed_call = "cupsWriteRequestData";
    }
    // Finishing reads the scheduler's answer; it must happen even after a failed write.
    if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, &dest, info.get()) != IPP_STATUS_OK &&
        failed_call == nullptr) {
      failed_call = "cupsFinishDestDocument";
    }
  }

  if (failed_call != nullptr) {
    Outcome failure = submission_failure(failed_call);
    // A created job without its document would wait in the queue forever.
    cupsCancelDestJob(CUPS_HTTP_DEFAULT, &dest, job_id);
    return failure;
  }
  return Outcome::success(nullptr);
}

Outcome argument_error(const std::string& what) {
  return Outcome::failure(std::string("invalid arguments for ") + kPrintCommand + ": " + what);
}

}  // namespace

std::string trim_description(std::string_view text) {
  const char* const data = text.data();
  // Leading white space is looked for only in the well-formed start: a broken byte is text.
  const char* valid_end = data;
  g_utf8_validate(data, static_cast<gssize>(text.size()), &valid_end);
  const char* begin = data;
  while (begin < valid_end && is_white_space(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  const char* end = data + text.size();
  while (end > begin) {
    const char* start = g_utf8_find_prev_char(begin, end);
    if (start == nullptr) break;
    const std::optional<char32_t> last = single_character(start, end);
    if (!last || !is_white_space(*last)) break;
    end = start;
  }
  return std::string(begin, end);
}

std::optional<std::size_t> choose_destination(const std::vector<SystemPrinter>& printers,
                                              std::string_view wanted) {
  for (std::size_t i = 0; i < printers.size(); ++i) {
    if (printers[i].name == wanted || printers[i].system_name == wanted) return i;
  }
  return std::nullopt;
}

std::vector<SystemPrinter> list_system_printers() { return Destinations().records(); }

std::string system_printers_json(const std::vector<SystemPrinter>& printers) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const SystemPrinter& printer : printers) {
    array.push_back(
        {{"name", printer.name}, {"system_name", printer.system_name}, {"is_default", printer.is_default}});
  }
  // Descriptions come from outside: never let a stray byte turn the whole listing into an error.
  return array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Outcome print_raw_bytes(const std::string& printer_name, std::span<const unsigned char> data) {
  Destinations destinations;
  const std::optional<std::size_t> chosen = choose_destination(destinations.records(), printer_name);
  if (!chosen) return Outcome::failure("Printer '" + printer_name + "' not found on system.");
  return submit_raw_job(destinations[*chosen], data);
}

void register_printer_commands(CommandTable& table) {
  table.add("list_system_printers", Execution::kSerial, [](const nlohmann::json&) {
    return Outcome::success_text(system_printers_json(list_system_printers()));
  });

  table.add(kPrintCommand, Execution::kSerial, [](const nlohmann::json& args) {
    const auto name = args.find("printerName");
    if (name == args.end() || !name->is_string()) return argument_error("printerName must be a text");
    const auto data = args.find("data");
    if (data == args.end() || !data->is_array()) {
      return argument_error("data must be an array of integers from 0 to 255");
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(data->size());
    for (std::size_t i = 0; i < data->size(); ++i) {
      const nlohmann::json& value = (*data)[i];
      // Fractions, texts and booleans are not bytes, even when they would convert to one.
      const bool is_byte = value.is_number_unsigned()
                               ? value.get<std::uint64_t>() <= 255
                               : value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
                                     value.get<std::int64_t>() <= 255;
      if (!is_byte) return argument_error("data[" + std::to_string(i) + "] is not an integer from 0 to 255");
      bytes.push_back(static_cast<unsigned char>(value.get<std::int64_t>()));
    }
    return print_raw_bytes(name->get<std::string>(), bytes);
  });
}

}  // namespace zellivant::host
