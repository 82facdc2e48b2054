/*
 * Spawns a child with its three standard streams on pipes, then feeds its input and drains both
 * outputs from one poll loop, so that neither side stalls on a full pipe. The loop ends when both
 * output pipes are closed or the deadline passes, and a late child is killed. The watcher thread
 * is joined next, and only then is the child reaped and its status decoded. An end of a pipe that
 * is closed holds -1, which is what the loop and the clean-up go by.
 */
#include "support/process_runner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ostrevane::testing {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe makePipe() {
  int fds[2];
  // Close-on-exec keeps these ends out of other programs the test process starts; the copies that
  // dup2 makes as 0, 1 and 2 in the child do not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  }
  return {fds[0], fds[1]};
}

void closeFd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// Writing to a child that already closed its input must not kill the test binary.
void ignoreSigpipeOnce() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

ProcessResult runProcess(const ProcessCommand& command) {
  if (command.arguments.empty()) {
    throw std::runtime_error("runProcess: no program given");
  }
  ignoreSigpipeOnce();
  Pipe in = makePipe();
  Pipe out = makePipe();
  Pipe err = makePipe();
  if (command.output == ProcessCommand::Output::closed) {
    closeFd(out.read);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order added, so the pipe ends must be duplicated before everything
  // from 3 up is closed.
  posix_spawn_file_actions_adddup2(&actions, in.read, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  // Nothing else of the test process (server sockets, other pipes) reaches the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!command.workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, command.workingDirectory.c_str());
  }

  std::vector<char*> argv;
  for (const auto& word : command.arguments) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  for (const auto& [name, value] : command.environment) {
    envText.push_back(name + "=" + value);
  }
  // Pointers are taken only after envText is complete: growing that vector could move its strings
  // and leave earlier pointers dangling.
  std::vector<char*> envp;
  for (auto& entry : envText) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
    sigaddset(&defaults, signal);
  }
  // This process ignores SIGPIPE (ignoreSigpipeOnce), and a child inherits that unless it is
  // set back.
  if (!command.sigpipeIgnored) {
    sigaddset(&defaults, SIGPIPE);
  }
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int spawnError = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent must drop the child's ends, since a pipe reports its end only when no write end is
  // open anywhere; with out.write still open here, the loop below would wait until the deadline.
  closeFd(in.read);
  closeFd(out.write);
  closeFd(err.write);
  if (spawnError != 0) {
    closeFd(in.write);
    closeFd(out.read);
    closeFd(err.read);
    throw std::runtime_error("cannot start " + command.arguments[0] + ": " +
                             std::strerror(spawnError));
  }

  std::thread watcher;
  if (command.whileRunning) {
    watcher = std::thread(command.whileRunning, static_cast<int>(pid));
  }
  // Joined on every way out; the child is reaped only after, so its id stays valid for the
  // watcher meanwhile.
  struct Join {
    std::thread& thread;
    ~Join() {
      if (thread.joinable()) {
        thread.join();
      }
    }
  } join{watcher};

  ProcessResult result;
  std::size_t written = 0;
  // Closing at once lets a child that reads its input see the end immediately. Otherwise writes
  // must not block, or a child busy filling its output pipe and this process could wait for each
  // other.
  if (command.input.empty()) {
    closeFd(in.write);
  } else {
    ::fcntl(in.write, F_SETFL, O_NONBLOCK);
  }
  const auto deadline = std::chrono::steady_clock::now() + command.timeout;
  bool timedOut = false;
  while (out.read >= 0 || err.read >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    for (int fd : {out.read, err.read}) {
      if (fd >= 0) {
        fds[count++] = pollfd{fd, POLLIN, 0};
      }
    }
    if (in.write >= 0) {
      fds[count++] = pollfd{in.write, POLLOUT, 0};
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The cast drops fractions, so 0.4 ms left counts as 0 and ends the loop. This also keeps a
    // negative time, which poll takes as no limit, from reaching it.
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    int ready = ::poll(fds, count, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) {
      throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    }
    // After a time-out or an interrupted poll, every revents is still 0, so this pass does nothing
    // and the time left is worked out again.
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) {
        continue;
      }
      if (fds[i].fd == in.write) {
        // A write may take just part of the input: if 65536 of 100000 bytes go in, the next round
        // starts at offset 65536 with 34464 left.
        ssize_t n =
            ::write(in.write, command.input.data() + written, command.input.size() - written);
        if (n > 0) {
          written += static_cast<std::size_t>(n);
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          closeFd(in.write);  // the child closed its input
        } else if (written == command.input.size()) {
          closeFd(in.write);
        }
        continue;
      }
      char buffer[65536];
      // One read per round, as these ends are blocking and poll vouches only for the first. A
      // hang-up also arrives here, and read then returns 0.
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        const bool output = fds[i].fd == out.read;
        (output ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
        if (output && command.output == ProcessCommand::Output::closedAfterFirstLine &&
            result.out.find('\n') != std::string::npos) {
          closeFd(out.read);
        }
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        closeFd(fds[i].fd == out.read ? out.read : err.read);
      }
    }
  }
  if (timedOut) {
    ::kill(pid, SIGKILL);
    ADD_FAILURE() << "killed " << command.arguments[0] << " after " << command.timeout.count()
                  << " ms";
  }
  closeFd(in.write);
  closeFd(out.read);
  closeFd(err.read);
  // Joined here because the guard's destructor would run only after waitpid had released the
  // process id; the guard covers the exceptions.
  if (watcher.joinable()) {
    watcher.join();
  }

  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    }
  }
  // For example, a child ended by SIGKILL (9) gives signal 9 and exit status 137.
  if (WIFEXITED(raw)) {
    result.exitStatus = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    result.signal = WTERMSIG(raw);
    result.exitStatus = 128 + result.signal;
  }
  return result;
}

}  // namespace ostrevane::testing
