// Feeds arbitrary bytes to the JUnit report parser and to its duration and timestamp readers.
// The parser must never crash or hang; an unreadable report gives no events and exactly one
// line on standard error; every attachment it names exists. Durations must agree with the
// arbitrary-precision decimal on which numbers are decimal and on their exact value.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/production_randoms.hpp"
#include "cli/collectors/tests/junit/junit_test_result_parser.hpp"
#include "cli/collectors/tests/junit/junit_values.hpp"
#include "cli/io/clock.hpp"
#include "cli/io/terminal.hpp"
#include "port/decimal.hpp"
#include "text/error_kinds.hpp"

namespace {

using namespace ostrevane;

[[noreturn]] void fail() { __builtin_trap(); }

const std::filesystem::path& attachmentsDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "junit-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// The exact truncated millisecond count of a decimal small enough for 128-bit arithmetic.
std::optional<std::optional<std::int64_t>> expectedMillis(const port::Decimal& value) {
  if (value.precision() > 30 || value.scale() > 40 || value.scale() < -40) return std::nullopt;
  __int128 unscaled = 0;
  for (const char c : value.unscaledDigits()) unscaled = unscaled * 10 + (c - '0');
  if (value.signum() < 0) unscaled = -unscaled;
  const int shift = 3 - value.scale();
  for (int i = 0; i < shift; ++i) {
    unscaled *= 10;
    if (unscaled > (__int128{1} << 100) || unscaled < -(__int128{1} << 100)) {
      return std::optional<std::int64_t>{};
    }
  }
  for (int i = 0; i > shift; --i) unscaled /= 10;  // truncates toward zero
  if (unscaled > INT64_MAX || unscaled < INT64_MIN) return std::optional<std::int64_t>{};
  return std::optional<std::int64_t>{static_cast<std::int64_t>(unscaled)};
}

void checkDuration(std::string_view text) {
  const std::optional<std::int64_t> millis = cli::collectors::junit::asMillis(text);
  std::optional<port::Decimal> decimal;
  try {
    decimal = port::Decimal::parse(text);
  } catch (const NumberFormat&) {
  }
  if (millis && !decimal) fail();  // a duration is always a decimal number
  if (decimal) {
    if (const auto expected = expectedMillis(*decimal); expected && *expected != millis) fail();
  }
}

void checkTimestamp(std::string_view text) {
  const auto millis = cli::collectors::junit::localTimestampMillis(text);
  if (millis && (text.size() != 19 || text[10] != 'T')) fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size <= 64) {
    checkDuration(bytes);
    checkTimestamp(bytes);
  }

  static cli::io::SystemClock clock;
  static adapter::ProductionRandoms randoms;
  static const cli::collectors::junit::JUnitTestResultParser parser;
  std::ostringstream out;
  std::ostringstream err;
  cli::io::Terminal terminal(out, err);
  const cli::collectors::ParseContext context{clock, randoms, attachmentsDir(), &terminal};
  cli::collectors::MemoryReportInput input("TEST-fuzz.xml", bytes);
  const std::vector<data::DataEvent> events = parser.parseTestResults(context, input, 0);

  const std::string line = err.str();
  if (!line.empty() && (!events.empty() || line.find('\n') != line.size() - 1)) fail();
  for (const data::DataEvent& event : events) {
    if (event.type().toString() != "test-result") fail();
    if (!event.attachments()) continue;
    for (const auto& attachment : *event.attachments()) {
      if (!std::filesystem::exists(attachment.path)) fail();
    }
  }
  // Keep the directory small: every call writes its attachments under new ids.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(attachmentsDir(), ignored)) {
    std::filesystem::remove(entry.path(), ignored);
  }
  return 0;
}
