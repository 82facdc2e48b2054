#include "port/ostrevane_randoms.hpp"

#include <pthread.h>

#include <array>
#include <cstring>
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

namespace {

// Random bytes drawn from the system a block at a time: a large build makes hundreds of
// thousands of event ids, and one system call for each was a noticeable part of its run. A
// forked child drops what its parent had drawn, so that the two never hand out the same ids.
class UuidBytes {
 public:
  UuidBytes() {
    // The lock is held across fork, so the child's copy of it is in a known state.
    static_cast<void>(::pthread_atfork([] { instance().m_mutex.lock(); },
                                       [] { instance().m_mutex.unlock(); },
                                       [] {
                                         instance().m_left = 0;
                                         instance().m_mutex.unlock();
                                       }));
  }

  static UuidBytes& instance() {
    static UuidBytes bytes;
    return bytes;
  }

  Uuid::Bytes next() {
    Uuid::Bytes out{};
    const std::lock_guard lock(m_mutex);
    if (m_left < out.size()) {
      m_generator.fill(m_block);
      m_left = m_block.size();
    }
    std::memcpy(out.data(), m_block.data() + (m_block.size() - m_left), out.size());
    // Each byte is handed out once.
    std::memset(m_block.data() + (m_block.size() - m_left), 0, out.size());
    m_left -= out.size();
    return out;
  }

 private:
  std::mutex m_mutex;
  SystemRandom m_generator;
  std::array<std::uint8_t, 4096> m_block{};
  std::size_t m_left = 0;
};

}  // namespace

Uuid randomUuid() { return Uuid::version4From(UuidBytes::instance().next()); }

}  // namespace ostrevane::port
