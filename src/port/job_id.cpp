/*
 * Returns the same job id factory on each call, building it on the first.
 */
#include "port/job_id.hpp"

namespace ostrevane::port {

const ValueFactory<JobId>& JobId::factory() {
  static constexpr const char* kName = "ostrevane.port.JobId";
  static const auto kFactory = nonEmptyTextFactory<JobId>(kName);
  return kFactory;
}

}  // namespace ostrevane::port
