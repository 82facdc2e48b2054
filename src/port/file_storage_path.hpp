#pragma once

#include "port/ostrevane_value.hpp"
#include "port/value_factory.hpp"

namespace ostrevane::port {

// A path in the service's file storage. Non-blank text. Ordered.
class FileStoragePath final : public OstrevaneValue<FileStoragePath> {
 public:
  using OstrevaneValue::OstrevaneValue;
  static const ValueFactory<FileStoragePath>& factory();
};

}  // namespace ostrevane::port
