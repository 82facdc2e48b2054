#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrevane::testing {

// PEM files of a certificate authority and a server certificate that it signed.
struct TestCertificates {
  std::filesystem::path caCertificate{};
  std::filesystem::path serverCertificate{};
  std::filesystem::path serverKey{};
};

// Makes a fresh CA and a server certificate for `subjectAltNames` (openssl's syntax, such as
// "IP:127.0.0.1" or "DNS:localhost") in `directory`, by running the `openssl` command.
// Throws std::runtime_error with openssl's output when it fails.
TestCertificates makeTestCertificates(const std::filesystem::path& directory,
                                      const std::vector<std::string>& subjectAltNames = {
                                          "IP:127.0.0.1", "DNS:localhost"});

}  // namespace ostrevane::testing
