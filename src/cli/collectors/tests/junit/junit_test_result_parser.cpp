#include "cli/collectors/tests/junit/junit_test_result_parser.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "cli/collectors/tests/junit/junit_values.hpp"
#include "cli/collectors/tests/junit/test_stats.hpp"
#include "cli/collectors/tests/junit/xml.hpp"
#include "cli/inline/ostrevane_internal_collector.hpp"
#include "data/builders/test_result.hpp"
#include "data/builders/wrapping.hpp"
#include "text/control_characters.hpp"
#include "util/task_pool.hpp"

namespace ostrevane::cli::collectors::junit {

namespace {

using data::DataEvent;
using data::DataEventStatus;
using data::attributes::TestResultCategory;
using data::builders::wrappingAdd;

// Text that a handler keeps beyond this many times the character data it was given (nested
// capturing elements each keep their own copy) makes the report unreadable; it bounds memory
// for hostile nesting while leaving every sensible report alone.
constexpr std::uint64_t kCaptureFactor = 4;
constexpr std::uint64_t kCaptureAllowance = std::uint64_t{64} << 20;

struct CaseRecord {
  std::string name;
  std::string className;
  std::int64_t duration = 0;
  DataEventStatus status = DataEventStatus::successful;
  std::optional<std::string> message;
};

struct FailureCapture {
  std::string message;
  std::string type;
  std::shared_ptr<std::string> body;
};

struct OpenCase {
  std::uint64_t index;
  std::optional<FailureCapture> failure;
  std::optional<FailureCapture> error;
  bool skipped = false;
};

struct SuiteRecord {
  std::string ownName;
  std::optional<std::int64_t> timestamp;
  std::optional<std::int64_t> time;
  std::uint64_t firstCase = 0;
  std::uint64_t endCase = 0;
  bool complete = false;
  std::shared_ptr<std::string> out;
  std::shared_ptr<std::string> err;
};

// A suite whose events can go out, with its cases.
struct ReadySuite {
  SuiteRecord suite;
  std::vector<CaseRecord> cases;  // suite.firstCase on
};

// A suite's events, made on the pool, before the in-line commands of its output run.
struct BuiltSuite {
  std::vector<DataEvent> cases;
  // The class events and the suite's event; `output` is the one the output belongs to.
  std::vector<DataEvent> tail;
  std::size_t output = 0;
  std::shared_ptr<std::string> out;
  std::vector<data::DataEventAttachment> attachments;
  // Writing an attachment failed: raised after the in-line commands ran.
  std::exception_ptr attachmentFailure;
};

// The suites that became ready within one stretch of the input, made on the pool as one task:
// handing each over on its own would wake a thread per suite. `failure` is what making the
// suite after the last one raised.
struct BuiltGroup {
  std::vector<BuiltSuite> suites;
  std::exception_ptr failure;
};

// Hands the suites' events to the sink on a thread of its own, in the order the suites were
// handed over, while the reader goes on with the document and a pool makes the events of the
// suites after them. At most a few groups of suites wait. What the work raises is raised again by
// the next hand-over or by finish().
class SuiteEmitter {
 public:
  using Ready = std::future<BuiltGroup>;
  explicit SuiteEmitter(std::function<void(Ready&)> emit) : m_emit(std::move(emit)) {}
  ~SuiteEmitter() { stop(); }
  SuiteEmitter(const SuiteEmitter&) = delete;
  SuiteEmitter& operator=(const SuiteEmitter&) = delete;

  void hand(Ready ready) {
    std::unique_lock lock(m_mutex);
    raiseFailure(lock);
    m_changed.wait(lock, [this] { return m_queue.size() < kWaiting || m_failure; });
    raiseFailure(lock);
    if (!m_thread.joinable()) {
      // Before the suite joins the queue: a thread that cannot start leaves nothing waiting.
      m_thread = std::thread([this] { work(); });
    }
    m_queue.push_back(std::move(ready));
    lock.unlock();
    m_changed.notify_all();
  }

  // Waits until every suite handed over is done.
  void finish() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return (m_queue.empty() && !m_busy) || m_failure; });
    raiseFailure(lock);
  }

  void stop() {
    {
      const std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
      m_thread.join();
    }
  }

 private:
  static constexpr std::size_t kWaiting = 8;

  void raiseFailure(std::unique_lock<std::mutex>&) {
    if (m_failure) {
      std::exception_ptr failure = std::exchange(m_failure, nullptr);
      m_failed = true;
      std::rethrow_exception(failure);
    }
  }

  void work() {
    for (;;) {
      Ready ready;
      {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        if (m_queue.empty() || m_failed) {
          return;
        }
        ready = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
      }
      m_changed.notify_all();
      try {
        m_emit(ready);
      } catch (...) {
        const std::lock_guard lock(m_mutex);
        m_failure = std::current_exception();
        m_queue.clear();
      }
      {
        const std::lock_guard lock(m_mutex);
        m_busy = false;
      }
      m_changed.notify_all();
    }
  }

  std::function<void(Ready&)> m_emit;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Ready> m_queue;
  bool m_busy = false;
  bool m_stopping = false;
  bool m_failed = false;
  std::exception_ptr m_failure;
  std::thread m_thread;
};

enum class Kind : std::uint8_t { other, suite, testCase, capture };

// The threads that make suites' events, shared by every report of the process: a build with
// many small reports would otherwise start them again for each.
util::TaskPool& suitePool() {
  static util::TaskPool pool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8));
  return pool;
}

// Builds the events while the reader walks the document. A suite's events go out once the
// suite has ended, every suite that began before it has gone out, and the piece of input it
// ended in is parsed (the suites of one piece go to the pool together); until the first
// "testsuites" element or the document's end, the root's name is not known and suites wait.
class ReportBuilder final : public XmlContentHandler {
 public:
  ReportBuilder(const ParseContext& context, std::int64_t creationTime,
                const InlineCommands& inlineCommands, const std::function<void(DataEvent&&)>& sink)
      : m_context(context),
        m_creationTime(creationTime),
        m_inlineCommands(inlineCommands),
        m_sink(sink) {}

  ~ReportBuilder() override {
    m_emitter.stop();
    std::unique_lock lock(m_tasksMutex);
    m_tasksDone.wait(lock, [this] { return m_tasks == 0; });
  }
  ReportBuilder(const ReportBuilder&) = delete;
  ReportBuilder& operator=(const ReportBuilder&) = delete;

  void startElement(std::string_view name, const XmlAttributes& attributes) override {
    Kind kind = Kind::other;
    if (name == "testsuites") {
      if (!m_rootSeen) {
        m_rootSeen = true;
        m_rootName =
            nameOrId(attributes.strAttrOrDefault("name"), attributes.strAttrOrDefault("id"));
        m_rootTimestamp = localTimestampMillis(attributes.strAttrOrDefault("timestamp"));
      }
    } else if (name == "testsuite") {
      SuiteRecord suite;
      suite.ownName =
          nameOrId(attributes.strAttrOrDefault("name"), attributes.strAttrOrDefault("id"));
      suite.timestamp = localTimestampMillis(attributes.strAttrOrDefault("timestamp"));
      suite.time = asMillis(attributes.strAttrOrDefault("time"));
      suite.firstCase = m_caseCount;
      m_openSuites.push_back(m_suiteBase + m_suites.size());
      m_suites.push_back(std::move(suite));
      kind = Kind::suite;
    } else if (name == "testcase") {
      if (!m_openSuites.empty()) {
        CaseRecord record;
        record.name = attributes.strAttrOrDefault("name");
        record.className = attributes.strAttrOrDefault("classname");
        record.duration = asMillis(attributes.strAttrOrDefault("time")).value_or(0);
        m_cases.push_back(std::move(record));
        m_openCases.push_back(OpenCase{m_caseCount, std::nullopt, std::nullopt, false});
        ++m_caseCount;
        kind = Kind::testCase;
      }
    } else if (name == "failure" || name == "error") {
      const bool failure = name == "failure";
      std::shared_ptr<std::string> body;
      for (OpenCase& open : m_openCases) {
        std::optional<FailureCapture>& slot = failure ? open.failure : open.error;
        if (slot) continue;
        if (!body) body = std::make_shared<std::string>();
        slot = FailureCapture{attributes.strAttrOrDefault("message"),
                              attributes.strAttrOrDefault("type"), body};
      }
      if (body) {
        m_captures.push_back(std::move(body));
        kind = Kind::capture;
      }
    } else if (name == "skipped") {
      for (OpenCase& open : m_openCases) open.skipped = true;
    } else if (name == "system-out" || name == "system-err") {
      const bool out = name == "system-out";
      std::shared_ptr<std::string> text;
      for (const std::uint64_t index : m_openSuites) {
        std::shared_ptr<std::string>& slot = out ? suiteAt(index).out : suiteAt(index).err;
        if (slot) continue;
        if (!text) text = std::make_shared<std::string>();
        slot = text;
      }
      if (text) {
        m_captures.push_back(std::move(text));
        kind = Kind::capture;
      }
    }
    m_kinds.push_back(kind);
  }

  void endElement(std::string_view) override {
    const Kind kind = m_kinds.back();
    m_kinds.pop_back();
    switch (kind) {
      case Kind::suite: {
        SuiteRecord& suite = suiteAt(m_openSuites.back());
        suite.endCase = m_caseCount;
        suite.complete = true;
        m_openSuites.pop_back();
        emitReady();
        break;
      }
      case Kind::testCase:
        closeCase(m_openCases.back());
        m_openCases.pop_back();
        break;
      case Kind::capture:
        m_captures.pop_back();
        break;
      case Kind::other:
        break;
    }
  }

  void characters(std::string_view text) override {
    m_delivered += text.size();
    if (m_captures.empty()) return;
    m_captured += text.size() * m_captures.size();
    if (m_captured > kCaptureFactor * m_delivered + kCaptureAllowance) {
      throw XmlUnreadable("nested elements repeat more text than the parser keeps");
    }
    for (const auto& capture : m_captures) capture->append(text);
  }

  void inputParsed() override { handGroup(); }

  void endDocument() override {
    m_documentEnded = true;
    emitReady();
    handGroup();
  }

  // Waits for the suites handed over (see SuiteEmitter); raises what emitting them raised.
  void finish() { m_emitter.finish(); }

 private:
  SuiteRecord& suiteAt(std::uint64_t index) {
    return m_suites[static_cast<std::size_t>(index - m_suiteBase)];
  }
  CaseRecord& caseAt(std::uint64_t index) {
    return m_cases[static_cast<std::size_t>(index - m_caseBase)];
  }

  void closeCase(OpenCase& open) {
    CaseRecord& record = caseAt(open.index);
    if (open.failure) {
      record.status = DataEventStatus::failed;
      record.message =
          failureMessage(open.failure->message, open.failure->type, *open.failure->body);
    } else if (open.error) {
      record.status = DataEventStatus::failed;
      record.message = failureMessage(open.error->message, open.error->type, *open.error->body);
    } else if (open.skipped) {
      record.status = DataEventStatus::skipped;
    }
  }

  data::DataEventId newId() const {
    return port::random(data::DataEventId::factory(), m_context.randoms);
  }

  void emitReady() {
    if (!m_rootSeen && !m_documentEnded) return;
    while (!m_suites.empty() && m_suites.front().complete) {
      ReadySuite ready{std::move(m_suites.front()), {}};
      m_suites.pop_front();
      ++m_suiteBase;
      // A case that a later suite also holds (a nested one) is copied, the others moved.
      const std::uint64_t shared = m_suites.empty() ? m_caseCount : m_suites.front().firstCase;
      ready.cases.reserve(static_cast<std::size_t>(ready.suite.endCase - ready.suite.firstCase));
      for (std::uint64_t i = ready.suite.firstCase; i < ready.suite.endCase; ++i) {
        ready.cases.push_back(i < shared ? std::move(caseAt(i)) : caseAt(i));
      }
      m_group.push_back(std::move(ready));
    }
    const std::uint64_t keepFrom = m_suites.empty() ? m_caseCount : m_suites.front().firstCase;
    while (m_caseBase < keepFrom) {
      m_cases.pop_front();
      ++m_caseBase;
    }
  }

  // Passes the suites that are ready on to the pool, as one task.
  void handGroup() {
    if (m_group.empty()) return;
    auto task = std::make_shared<std::pair<std::vector<ReadySuite>, std::promise<BuiltGroup>>>(
        std::move(m_group), std::promise<BuiltGroup>());
    m_group.clear();
    std::future<BuiltGroup> built = task->second.get_future();
    {
      const std::lock_guard lock(m_tasksMutex);
      ++m_tasks;
    }
    try {
      suitePool().post([this, task] {
        BuiltGroup group;
        try {
          group.suites.reserve(task->first.size());
          for (ReadySuite& ready : task->first) {
            group.suites.push_back(buildSuite(ready));
          }
        } catch (...) {
          group.failure = std::current_exception();
        }
        task->second.set_value(std::move(group));
        const std::lock_guard lock(m_tasksMutex);
        if (--m_tasks == 0) {
          m_tasksDone.notify_all();
        }
      });
    } catch (...) {
      const std::lock_guard lock(m_tasksMutex);
      --m_tasks;
      throw;
    }
    m_emitter.hand(std::move(built));
  }

  // Runs on the pool: everything but the in-line commands, which print and so run in order.
  BuiltSuite buildSuite(ReadySuite& ready) const {
    BuiltSuite built;
    SuiteRecord& suite = ready.suite;
    const std::string name = suiteName(m_rootName, suite.ownName);
    const std::int64_t timestamp = suite.timestamp   ? *suite.timestamp
                                   : m_rootTimestamp ? *m_rootTimestamp
                                                     : m_creationTime;
    std::vector<TestStats> classes;
    std::unordered_map<std::string, std::size_t> classIndex;
    std::int64_t successful = 0;
    std::int64_t failed = 0;
    std::int64_t skipped = 0;
    std::int64_t caseDurations = 0;
    std::int64_t elapsed = 0;
    built.cases.reserve(ready.cases.size());
    for (std::uint64_t i = suite.firstCase; i < suite.endCase; ++i) {
      const CaseRecord& record = ready.cases[static_cast<std::size_t>(i - suite.firstCase)];
      const std::int64_t caseTimestamp = wrappingAdd(timestamp, elapsed);
      auto [found, inserted] = classIndex.try_emplace(record.className, classes.size());
      if (inserted) {
        classes.push_back(TestStats{name, record.className, caseTimestamp, 0, 0, 0, 0});
      }
      TestStats& stats = classes[found->second];
      stats = stats.withCase(record.duration, record.status);
      switch (record.status) {
        case DataEventStatus::failed:
          ++failed;
          break;
        case DataEventStatus::skipped:
          ++skipped;
          break;
        default:
          ++successful;
          break;
      }
      caseDurations = wrappingAdd(caseDurations, record.duration);
      elapsed = wrappingAdd(elapsed, record.duration);
      built.cases.push_back(data::builders::TestResult(
          newId(), caseTimestamp, record.status, TestResultCategory::testCase, record.name,
          record.className, name, record.duration, record.message, record.className));
    }

    // A class named exactly like the suite stands for the suite: no suite event, and no class
    // of the suite refers to the suite.
    const auto own = classIndex.find(name);
    const bool ownClass = own != classIndex.end();
    std::vector<DataEvent>& tail = built.tail;
    tail.reserve(classes.size() + 1);
    for (const TestStats& stats : classes) {
      tail.push_back(data::builders::TestResult(
          newId(), stats.timestamp,
          aggregateStatus(stats.successfulCount, stats.failedCount, stats.skippedCount),
          TestResultCategory::testClass, "", stats.className, name, stats.duration, std::nullopt,
          ownClass ? std::nullopt : std::optional<std::string>(name)));
    }
    std::size_t& output = built.output;
    if (ownClass) {
      // The suite's own class, not the first class of that name in the whole report: a second
      // suite of the same name keeps its output to itself.
      output = own->second;
    } else {
      tail.push_back(data::builders::TestResult(
          newId(), timestamp, aggregateStatus(successful, failed, skipped),
          TestResultCategory::testSuite, "", "", name, suite.time.value_or(caseDurations),
          std::nullopt, name));
      output = tail.size() - 1;
    }

    const data::DataEventId outputId = tail[output].id();
    const std::string_view out = suite.out ? std::string_view(*suite.out) : std::string_view{};
    const std::string_view err = suite.err ? std::string_view(*suite.err) : std::string_view{};
    try {
      if (auto a = TestResultParser::maybeCreateAttachment(m_context.attachmentsDir, outputId,
                                                           "system-out.txt", out)) {
        built.attachments.push_back(std::move(*a));
      }
      if (auto a = TestResultParser::maybeCreateAttachment(m_context.attachmentsDir, outputId,
                                                           "system-err.txt", err)) {
        built.attachments.push_back(std::move(*a));
      }
    } catch (...) {
      built.attachmentFailure = std::current_exception();
    }
    built.out = std::move(suite.out);
    suite.err.reset();
    return built;
  }

  // Runs on the emitter's thread, suite after suite in document order.
  void deliver(SuiteEmitter::Ready& ready) {
    BuiltGroup group = ready.get();
    for (BuiltSuite& built : group.suites) {
      deliver(built);
    }
    if (group.failure) {
      std::rethrow_exception(group.failure);
    }
  }

  void deliver(BuiltSuite& built) {
    for (DataEvent& event : built.cases) m_sink(std::move(event));
    std::vector<DataEvent>& tail = built.tail;
    const std::size_t output = built.output;
    const data::DataEventId outputId = tail[output].id();
    const std::string_view out = built.out ? std::string_view(*built.out) : std::string_view{};
    std::vector<DataEvent> inlineEvents;
    if (m_inlineCommands) {
      inlineEvents = m_inlineCommands(m_context.clock, m_context.randoms, outputId, out);
    }
    if (built.attachmentFailure) {
      std::rethrow_exception(built.attachmentFailure);
    }
    std::vector<data::DataEventAttachment>& attachments = built.attachments;
    built.out.reset();

    const bool moved = !attachments.empty();
    for (std::size_t i = 0; i < tail.size(); ++i) {
      if (!(moved && i == output)) m_sink(std::move(tail[i]));
    }
    for (DataEvent& event : inlineEvents) m_sink(std::move(event));
    if (moved) {
      m_sink(tail[output].copy({.attachments = DataEvent::Attachments(std::move(attachments))}));
    }
  }

  const ParseContext& m_context;
  std::int64_t m_creationTime;
  const InlineCommands& m_inlineCommands;
  const std::function<void(DataEvent&&)>& m_sink;

  bool m_rootSeen = false;
  bool m_documentEnded = false;
  std::string m_rootName;
  std::optional<std::int64_t> m_rootTimestamp;

  // Cases from m_caseBase on, in document order; suites from m_suiteBase on, in the order they
  // began. A suite's cases are the contiguous range [firstCase, endCase).
  std::deque<CaseRecord> m_cases;
  std::uint64_t m_caseBase = 0;
  std::uint64_t m_caseCount = 0;
  std::deque<SuiteRecord> m_suites;
  std::uint64_t m_suiteBase = 0;
  // The suites ready since the last hand-over, in order (see handGroup).
  std::vector<ReadySuite> m_group;
  std::vector<std::uint64_t> m_openSuites;
  std::vector<OpenCase> m_openCases;
  std::vector<Kind> m_kinds;
  std::vector<std::shared_ptr<std::string>> m_captures;
  std::uint64_t m_delivered = 0;
  std::uint64_t m_captured = 0;
  // The pool's tasks for this report that have not ended; the builder outlives them.
  std::mutex m_tasksMutex;
  std::condition_variable m_tasksDone;
  std::size_t m_tasks = 0;
  // Last: its thread stops before anything that making the events uses goes.
  SuiteEmitter m_emitter{[this](SuiteEmitter::Ready& ready) { deliver(ready); }};
};

}  // namespace

JUnitTestResultParser::JUnitTestResultParser(InlineCommands inlineCommands)
    : TestResultParser(data::attributes::DataEventCollectorId::factory().of("junit")),
      m_inlineCommands(std::move(inlineCommands)) {}

bool JUnitTestResultParser::streamTestResults(
    const ParseContext& context, ReportInput& input, std::int64_t creationTimeMillis,
    const std::function<void(data::DataEvent&&)>& sink) const {
  ReportBuilder builder(context, creationTimeMillis, m_inlineCommands, sink);
  std::optional<std::string> failure;
  try {
    failure = readXml(input, builder);
  } catch (...) {
    // What emitting raised came first.
    builder.finish();
    throw;
  }
  builder.finish();
  if (!failure) {
    return true;
  }
  if (context.terminal != nullptr) {
    // libxml2 spreads some messages over two lines; the report gets one.
    std::string reason = *failure;
    for (char& c : reason) {
      if (c == '\n') c = ' ';
    }
    // Names and messages quote the report: its control characters are shown escaped.
    context.terminal->printlnError("Could not read JUnit report " +
                                   text::escapeControlCharacters(input.name()) + ": " +
                                   text::escapeControlCharacters(reason));
  }
  return false;
}

std::vector<data::DataEvent> JUnitTestResultParser::parseTestResults(
    const ParseContext& context, ReportInput& input, std::int64_t creationTimeMillis) const {
  std::vector<data::DataEvent> events;
  const bool read =
      streamTestResults(context, input, creationTimeMillis,
                        [&events](data::DataEvent&& event) { events.push_back(std::move(event)); });
  if (!read) {
    return {};
  }
  return events;
}

const JUnitTestResultParser& junitTestResultParser() {
  static const JUnitTestResultParser instance(in_line::collectInlineCommands);
  return instance;
}

}  // namespace ostrevane::cli::collectors::junit
