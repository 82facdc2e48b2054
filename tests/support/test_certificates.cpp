/*
 * Builds a small certificate chain by running openssl three times: a self-signed CA, a server key
 * with its signing request, then the server certificate signed by that CA. The steps pass files to
 * each other by fixed names in one directory, so their order matters.
 */
#include "support/test_certificates.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/process_runner.hpp"

namespace ostrevane::testing {
namespace {

// The child inherits no environment, so PATH is handed over explicitly. `arguments` must not be
// empty, as its first word names the failed step.
void runOpenssl(const std::vector<std::string>& arguments, const std::filesystem::path& directory) {
  std::vector<std::string> command{"openssl"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const char* path = std::getenv("PATH");
  auto result = runProcess({.arguments = command,
                            .environment = {{"PATH", path != nullptr ? path : "/usr/bin:/bin"}},
                            .workingDirectory = directory});
  if (result.exitStatus != 0) {
    throw std::runtime_error("openssl " + arguments.front() + " failed: " + result.err);
  }
}

}  // namespace

TestCertificates makeTestCertificates(const std::filesystem::path& directory,
                                      const std::vector<std::string>& subjectAltNames) {
  std::filesystem::create_directories(directory);
  std::string altNames;
  for (const auto& name : subjectAltNames) {
    altNames += (altNames.empty() ? "" : ",") + name;
  }
  {
    // The inner scope closes and flushes the file before openssl reads it.
    std::ofstream extensions(directory / "server.ext");
    extensions << "subjectAltName=" << altNames << "\n"
               << "basicConstraints=critical,CA:FALSE\n"
               << "keyUsage=critical,digitalSignature,keyEncipherment\n"
               << "extendedKeyUsage=serverAuth\n";
  }
  // -nodes leaves the private keys unencrypted, so openssl asks for no passphrase.
  const std::vector<std::string> ecKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                       "-nodes"};
  std::vector<std::string> ca{"req", "-x509"};
  ca.insert(ca.end(), ecKey.begin(), ecKey.end());
  ca.insert(ca.end(), {"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                       "/CN=ostrevane test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                       "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  runOpenssl(ca, directory);
  // Without -x509 this yields a request, not a certificate.
  std::vector<std::string> request{"req"};
  request.insert(request.end(), ecKey.begin(), ecKey.end());
  request.insert(request.end(), {"-keyout", "server.key", "-out", "server.csr", "-subj",
                                 "/CN=ostrevane test server"});
  runOpenssl(request, directory);
  // The extensions come from server.ext because the request carries none of them.
  runOpenssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
              "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.pem"},
             directory);
  return TestCertificates{directory / "ca.pem", directory / "server.pem", directory / "server.key"};
}

}  // namespace ostrevane::testing
