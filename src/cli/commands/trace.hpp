#pragma once

#include <chrono>
#include <string>

#include "cli/commands/ostrevane_command.hpp"
#include "cli/options/identity_options.hpp"
#include "cli/parser/command.hpp"
#include "cli/parser/option.hpp"

namespace ostrevane::cli::commands {

// `trace`: uploads a "running" build stage named by --name, runs the command words as a child
// process on this process's own standard streams (no shell), uploads the completed stage with
// its status and times, and ends the call with the child's exit status (128 + N for a child
// ended by signal N). No failure of an upload keeps the command from running or changes the
// status: raised errors and time-outs are reported on standard error. A program that cannot be
// started gets a completed stage with status failed, then the call ends with status 1. Nor does
// a CI service that cannot give the identity: it is taken from the CI environment alone (see
// EnvironmentContext::tolerantIdentity).
//
// A termination signal received meanwhile is forwarded to the child; once the child has ended
// and its stage is uploaded, the call ends with 128 + N. One received before the child starts
// keeps it from starting: the stage ends as failed. An upload of the "running" stage in flight
// at the signal is given up on at once, and the stage that ends it gets kUploadTimeAfterSignal
// from the signal or, when it starts later, from its start; a second signal ends the call at
// once.
class Trace final : public OstrevaneCommand {
 public:
  // Each of the two uploads is small: a dead service must cost the job seconds, not the HTTP
  // client's total time-out, which is sized for big bundles.
  static constexpr std::chrono::milliseconds kUploadTimeout = std::chrono::seconds(10);
  // What the stage that ends the command gets once a termination signal has come: a CI runner
  // kills a cancelled job some seconds after its first signal.
  static constexpr std::chrono::milliseconds kUploadTimeAfterSignal = std::chrono::seconds(3);

  explicit Trace(std::chrono::milliseconds uploadTimeout = kUploadTimeout);
  std::string help() const override { return "Traces execution of a command"; }
  // Ends the call by throwing ExitRequest with the child's status once the child has run.
  void run() override;

 private:
  std::chrono::milliseconds m_uploadTimeout;
  options::IdentityOptions m_identity;
  parser::Option<std::string> m_name;
  parser::Arguments m_arguments;
};

}  // namespace ostrevane::cli::commands
