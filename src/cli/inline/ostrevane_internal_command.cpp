/*
 * Builds the command tree of the in-line lines and turns a parsed line into events. The root's run
 * stores the clock, random source and related event in the call's context object, and the metric,
 * alert and link commands read them back through internalContextOf, so the root has to run before
 * them. One tree can serve many lines, as each parse brings its own call context.
 */
#include "cli/inline/ostrevane_internal_command.hpp"

#include "cli/inline/alert_options.hpp"
#include "cli/inline/link_options.hpp"
#include "cli/inline/metric_options.hpp"

namespace ostrevane::cli::in_line {

namespace {

// The in-line twins of submit's metric, alert and link: the same options and events, related
// to the tree's event and returned instead of collected.
template <class Options>
class CollectEvent final : public OstrevaneInternalCommand {
 public:
  explicit CollectEvent(std::string name) : OstrevaneInternalCommand(std::move(name)) {}

  std::vector<data::DataEvent> run() override {
    OstrevaneInternalContext& context = internalContextOf(*this);
    return {m_options.event(context.randoms(), context.clock(), context.relatedTo().toString())};
  }

 private:
  // Initialised after the base class, so the options receive a command whose base part already
  // exists.
  Options m_options{*this};
};

using CollectMetric = CollectEvent<MetricOptions>;
using CollectAlert = CollectEvent<AlertOptions>;
using CollectLink = CollectEvent<LinkOptions>;

class InternalRoot final : public OstrevaneInternalCommand {
 public:
  InternalRoot(data::DataEventId relatedTo, io::Clock& clock, port::OstrevaneRandoms& randoms)
      : OstrevaneInternalCommand(std::string(kInternalRootName)),
        m_relatedTo(std::move(relatedTo)),
        m_clock(&clock),
        m_randoms(&randoms) {}

  std::vector<data::DataEvent> run() override {
    // m_relatedTo is copied, not moved, because the same root runs again for the next line.
    callContext().setObject(
        std::make_shared<OstrevaneInternalContext>(*m_clock, *m_randoms, m_relatedTo));
    return {};
  }

 private:
  data::DataEventId m_relatedTo;
  io::Clock* m_clock;
  port::OstrevaneRandoms* m_randoms;
};

}  // namespace

// The returned reference is good only while the call context still holds the object.
OstrevaneInternalContext& internalContextOf(const parser::Command& command) {
  auto context = command.callContext().objectAs<OstrevaneInternalContext>();
  if (!context) {
    throw FailureWithoutMessage();
  }
  return *context;
}

std::unique_ptr<OstrevaneInternalCommand> OstrevaneInternalCommands(
    data::DataEventId relatedTo, io::Clock& clock, port::OstrevaneRandoms& randoms) {
  auto root = std::make_unique<InternalRoot>(std::move(relatedTo), clock, randoms);
  root->addSubcommand(std::make_unique<CollectMetric>("metric"));
  root->addSubcommand(std::make_unique<CollectAlert>("alert"));
  root->addSubcommand(std::make_unique<CollectLink>("link"));
  return root;
}

}  // namespace ostrevane::cli::in_line
