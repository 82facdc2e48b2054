find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(fmt REQUIRED)
# Debian's libzip CMake package names tools that are not installed; pkg-config is reliable.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

# Every shared library costs each start of the program its loading and symbol binding, and
# `ostrevane` starts twice around every traced command. The libraries that libcurl does not
# bring along anyway (libxml2 with ICU and liblzma, Boost.JSON, fmt, the C++ runtime) are
# linked in from Debian's static archives. Sanitizer and fuzz builds keep the shared ones.
if(OSTREVANE_SANITIZE OR OSTREVANE_FUZZ)
  set(_static_default OFF)
else()
  set(_static_default ON)
endif()
option(OSTREVANE_STATIC_DEPS "Link libxml2, ICU, Boost.JSON and the C++ runtime statically"
  ${_static_default})

set(Boost_USE_STATIC_LIBS ${OSTREVANE_STATIC_DEPS})
find_package(Boost 1.81 REQUIRED COMPONENTS json)

# fmt is used from its headers alone: its shared library would be one more to load.
add_library(ostrevane_fmt INTERFACE)
target_link_libraries(ostrevane_fmt INTERFACE fmt::fmt-header-only)

add_library(ostrevane_xml2 INTERFACE)
if(OSTREVANE_STATIC_DEPS)
  foreach(_archive xml2 icuuc icudata lzma)
    find_library(OSTREVANE_${_archive}_ARCHIVE NAMES lib${_archive}.a REQUIRED)
  endforeach()
  target_include_directories(ostrevane_xml2 INTERFACE ${LIBXML2_INCLUDE_DIRS})
  target_link_libraries(ostrevane_xml2 INTERFACE ${OSTREVANE_xml2_ARCHIVE}
    ${OSTREVANE_icuuc_ARCHIVE} ${OSTREVANE_icudata_ARCHIVE} ${OSTREVANE_lzma_ARCHIVE}
    ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} m)
else()
  target_link_libraries(ostrevane_xml2 INTERFACE LibXml2::LibXml2)
endif()
if(OSTREVANE_TESTS)
  find_package(GTest REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  find_package(OpenSSL REQUIRED)
endif()
if(OSTREVANE_BENCH)
  find_package(benchmark REQUIRED)
endif()

# One static library per layer under src/, from every .cpp file in its folder tree.
# ostrevane_layer(<name> [DEPENDS <targets>...])
function(ostrevane_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(ostrevane_${name} STATIC ${_sources})
  target_include_directories(ostrevane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(ostrevane_${name} PUBLIC ${L_DEPENDS} PRIVATE ostrevane_warnings)
endfunction()

# One GoogleTest binary per layer under tests/, from every *_test.cpp in its folder tree.
# ostrevane_layer_tests(<name> [DEPENDS <targets>...])
function(ostrevane_layer_tests name)
  cmake_parse_arguments(T "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*_test.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name}_tests ${_sources})
  target_link_libraries(${name}_tests PRIVATE ostrevane_${name} ostrevane_test_support ${T_DEPENDS}
    GTest::gtest GTest::gmock GTest::gtest_main ostrevane_warnings)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "OSTREVANE_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
endfunction()
