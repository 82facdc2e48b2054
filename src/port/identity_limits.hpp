#pragma once

#include <cstddef>

namespace ostrevane::port {

// The most bytes of one identity value (organisation, project, module, build, commit, ref,
// submitter). Each goes into the upload address, percent-encoded (up to three bytes each).
// Longer values than this are mistakes, and together they would pass the transport's own limit
// on an address's length, whose failure names neither the value nor the limit.
inline constexpr std::size_t kMaxIdentityValueLength = 64 * 1024;

}  // namespace ostrevane::port
