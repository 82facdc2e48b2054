// Feeds arbitrary bytes to the in-line collector as captured test output. Nothing in the text
// may make it fail; every event it returns relates to the caller's event and passes the
// bundle's validation.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "adapter/production_randoms.hpp"
#include "cli/inline/ostrevane_internal_collector.hpp"
#include "cli/io/clock.hpp"
#include "data/data_event_id.hpp"
#include "data/validators/composite_data_event_validator.hpp"
#include "port/ostrevane_randoms.hpp"

namespace {

class FixedClock final : public ostrevane::cli::io::Clock {
 public:
  std::int64_t nowMicros() override { return 1'700'000'000'123'456; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrevane;
  static FixedClock clock;
  static adapter::ProductionRandoms randoms;
  static const data::DataEventId relatedTo = port::random(data::DataEventId::factory(), randoms);
  std::ostream nowhere(nullptr);
  cli::in_line::OstrevaneInternalCollector collector(clock, randoms, nowhere);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const data::DataEvent& event : collector.collect(relatedTo, text)) {
    const std::string* related = event.attributes().find("event.relatedTo");
    if (related == nullptr || *related != relatedTo.toString()) {
      __builtin_trap();
    }
    if (!data::validators::CompositeDataEventValidator::instance().validate(event).isSuccess()) {
      __builtin_trap();
    }
  }
  return 0;
}
