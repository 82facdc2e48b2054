# Warnings for our own code only: third-party headers come in as system headers.
add_library(ostrevane_warnings INTERFACE)
target_compile_options(ostrevane_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wnon-virtual-dtor)
if(OSTREVANE_WERROR)
  target_compile_options(ostrevane_warnings INTERFACE -Werror)
endif()
