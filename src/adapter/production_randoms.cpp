/*
 * Holds either a new SystemRandom or the caller's generator, refusing null because random()
 * dereferences the pointer without a check.
 */
#include "adapter/production_randoms.hpp"

#include "text/error_kinds.hpp"

namespace ostrevane::adapter {

ProductionRandoms::ProductionRandoms() : m_generator(std::make_unique<port::SystemRandom>()) {}

ProductionRandoms::ProductionRandoms(std::unique_ptr<port::RandomGenerator> generator)
    : m_generator(std::move(generator)) {
  if (!m_generator) {
    throw InvalidArgument("ProductionRandoms needs a generator");
  }
}

}  // namespace ostrevane::adapter
