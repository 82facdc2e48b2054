#pragma once

#include <memory>

#include "port/ostrevane_randoms.hpp"
#include "port/random_generator.hpp"

namespace ostrevane::adapter {

// The production random source: one per run, handed to commands and collectors.
class ProductionRandoms final : public port::OstrevaneRandoms {
 public:
  // Holds a new strong generator of the platform's kind (getrandom on Linux).
  ProductionRandoms();
  // Holds `generator`, which must not be null.
  explicit ProductionRandoms(std::unique_ptr<port::RandomGenerator> generator);

  port::RandomGenerator& random() override { return *m_generator; }

 private:
  std::unique_ptr<port::RandomGenerator> m_generator;
};

}  // namespace ostrevane::adapter
