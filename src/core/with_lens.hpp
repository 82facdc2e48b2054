#pragma once

#include <string_view>

#include "text/utf8.hpp"
#include "util/json_codec.hpp"

namespace ostrevane::core {

// A body extractor bound to a record type and a codec: reads the record from an HTTP
// message's body. The body is taken as bytes (the HTTP client lives in a higher layer).
template <class T, util::JsonTable kTable = util::JsonTable::Core>
class WithLens {
 public:
  // The body decoded as UTF-8 (malformed sequences read as U+FFFD) and read with the
  // codec's asA; the codec's failure reaches the caller unchanged.
  T invoke(std::string_view body) const {
    return util::JsonCodec<kTable>{}.template asA<T>(text::toValidUtf8(body));
  }
};

}  // namespace ostrevane::core
