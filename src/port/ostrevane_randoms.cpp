#include "port/ostrevane_randoms.hpp"

#include <mutex>

#include "text/utf8.hpp"

namespace ostrevane::port {

std::string OstrevaneRandoms::nextString(std::int32_t length, std::u32string_view chars) {
  std::string out;
  if (length <= 0) {
    return out;
  }
  RandomGenerator& generator = random();
  for (std::int32_t i = 0; i < length; ++i) {
    // An alphabet larger than 2^32 characters cannot occur; the cast keeps the draw exact.
    const std::uint32_t index = generator.nextInt(static_cast<std::uint32_t>(chars.size()));
    text::appendUtf8(out, chars[index]);
  }
  return out;
}

Uuid randomUuid() {
  static std::mutex mutex;
  static SystemRandom generator;
  Uuid::Bytes bytes{};
  {
    const std::lock_guard lock(mutex);
    generator.fill(bytes);
  }
  return Uuid::version4From(bytes);
}

}  // namespace ostrevane::port
