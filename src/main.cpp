#include <cstdio>

#include "ostrevane_version.hpp"

int main() {
  std::printf("%s\n", ostrevane::generated::kProjectVersion);
  return 0;
}
