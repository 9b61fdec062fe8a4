#include "convert/batch.h"

#include "convert/convert.h"
#include "convert/load.h"
#include "convert/output.h"
#include "ground/command_line.h"
#include "ground/quote.h"
#include "ground/safe_file.h"
#include "ground/standard_input.h"
#include "pictures/pictures.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* program = programName;
// A batch of more than this many pictures shows its progress on a terminal.
constexpr size_t quietBatch = 4;
// What one picture may need: a job is given no less while the budget allows it.
constexpr uint64_t pictureMemory = uint64_t(256) << 20;
// A worker's exit status when an allocation failed: its picture needs more than its share.
constexpr int exitTooLarge = 3;

std::string tooLargeReason() {
    return asReason(pictures::faultText(pictures::Fault::tooLarge));
}

std::string failureLine(const std::string& picture, const std::string& why) {
    return std::string(program) + ": " + quotePictureName(picture) + ": " + why;
}

class Progress {
  public:
    Progress(size_t total, bool wanted)
        : total(total), shown(wanted && total > quietBatch && ::isatty(STDERR_FILENO)) {}
    // A message of its own line, above the progress line.
    void say(const std::string& line) {
        clear();
        sayOnce(line);
        draw();
    }
    // Lines on standard output, above the progress line where both go to the terminal.
    void print(const std::string& lines) {
        bool sameTerminal = shown && ::isatty(STDOUT_FILENO);
        if (sameTerminal)
            clear();
        std::fputs(lines.c_str(), stdout);
        std::fflush(stdout);
        if (sameTerminal)
            draw();
    }
    void step() {
        ++done;
        draw();
    }
    // The last count stays on its line.
    void finish() {
        if (shown && drawn)
            ::write(STDERR_FILENO, "\n", 1);
        drawn = false;
    }

  private:
    void draw() {
        if (!shown)
            return;
        std::string text =
            "\rconverting: " + std::to_string(done) + " of " + std::to_string(total) + " pictures";
        ::write(STDERR_FILENO, text.data(), text.size());
        drawn = true;
    }
    void clear() {
        if (shown && drawn)
            ::write(STDERR_FILENO, "\r\x1b[K", 4);
        drawn = false;
    }
    size_t total, done = 0;
    bool shown, drawn = false;
};

// What -v prints of a picture's outcome: each file written, after the picture it came from.
std::string writtenLines(const Options& options, const std::string& picture,
                         const Written& outcome) {
    if (!options.verbose || outcome.name.empty() || outcome.name == "-")
        return {};
    std::string from = quotePictureName(picture) + " -> ";
    std::string lines = from + quoteName(outcome.name) + "\n";
    if (outcome.ok && options.png)
        lines += from + quoteName(outcome.name + ".png") + "\n";
    return lines;
}

// The data segment the process holds now, from the kernel's count.
uint64_t dataNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmData:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Allocations beyond `more` bytes over what the process holds now fail. The soft limit only:
// the hard one stays as the user set it.
void limitMemory(uint64_t more) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    rlim_t wanted = rlim_t(dataNow() + more);
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max)
        wanted = limit.rlim_max;
    if (limit.rlim_cur == RLIM_INFINITY || wanted < limit.rlim_cur) {
        limit.rlim_cur = wanted;
        ::setrlimit(RLIMIT_DATA, &limit);
    }
}

// A reader that ran out of memory under the limit had a picture too large for its share.
Written convertWithin(const std::string& picture, const Options& options) {
    Written outcome = convertPicture(picture, options);
    if (!outcome.ok && outcome.name.empty() &&
        outcome.why == asReason(pictures::faultText(pictures::Fault::noMemory)))
        outcome.why = tooLargeReason();
    return outcome;
}

// --- One picture, in this process.

// Made before the conversion starts, as the handler of a failed allocation may allocate
// nothing.
std::string tooLargeLine;

[[noreturn]] void tooLargeHere() {
    abandonAllFiles();
    writeAll(STDERR_FILENO, tooLargeLine);
    ::_exit(1);
}

int convertHere(const Options& options, const BatchPlan& plan) {
    const std::string& picture = options.pictures.front();
    tooLargeLine = failureLine(picture, tooLargeReason()) + "\n";
    if (plan.memoryEach != 0)
        limitMemory(plan.memoryEach);
    std::set_new_handler(tooLargeHere);
    Written outcome = convertWithin(picture, options);
    std::set_new_handler(nullptr);
    if (!outcome.ok)
        sayOnce(failureLine(picture, outcome.why));
    std::string lines = writtenLines(options, picture, outcome);
    std::fputs(lines.c_str(), stdout);
    std::fflush(stdout);
    return outcome.ok ? 0 : 1;
}

// --- A batch, in worker processes.
//
// Each worker is forked once and converts the pictures the parent hands it, task after task,
// telling the outcome of each through its socket; the parent writes every line, in the order
// of the command line. A worker's memory is limited to its share of the batch's budget. A worker
// that dies (a library's fault, a signal) takes only its picture with it: the parent reports that
// picture and starts another worker for the rest.
//
// Processes rather than threads, though a conversion is reentrant: on threads a fault in one
// picture's library would end the whole batch, and a picture's memory could not be bounded by
// itself; the two measured alike in speed (bench/README.md, "Batch").
//
// Pictures whose outputs may take one another's names (convert -d o rose.jpg rose.webp) are
// one task, converted in turn by one worker, so that their names follow the command line
// whatever the timing.

using Group = std::vector<size_t>; // pictures, in the command line's order

std::vector<Group> groupsOf(const Options& options) {
    std::vector<Group> groups;
    if (!options.output.empty()) {
        for (size_t i = 0; i < options.pictures.size(); ++i)
            groups.push_back({i});
        return groups;
    }
    std::map<std::string, size_t> byFamily;
    for (size_t i = 0; i < options.pictures.size(); ++i) {
        std::string family =
            nameFamily(outputStem(options.pictures[i], options.directory), options.toGif);
        auto [at, fresh] = byFamily.try_emplace(family, groups.size());
        if (fresh)
            groups.emplace_back();
        groups[at->second].push_back(i);
    }
    return groups;
}

// A worker's next task: the pictures of a group from the `from`th on.
struct Task {
    uint32_t group;
    uint32_t from;
};

// A picture's outcome through the pipe: this head, then the written name and the reason.
struct ResultHead {
    uint32_t size; // of the whole message
    uint32_t picture;
    uint32_t ok;
    uint32_t writtenSize;
};

std::string resultMessage(size_t picture, const Written& outcome) {
    ResultHead head{uint32_t(sizeof(ResultHead) + outcome.name.size() + outcome.why.size()),
                    uint32_t(picture), outcome.ok ? 1u : 0u, uint32_t(outcome.name.size())};
    std::string message(reinterpret_cast<const char*>(&head), sizeof head);
    return message + outcome.name + outcome.why;
}

bool readExactly(int fd, void* into, size_t size) {
    size_t done = 0;
    auto take = [into, &done](std::string_view block) {
        std::memcpy(static_cast<char*>(into) + done, block.data(), block.size());
        done += block.size();
        return true;
    };
    return readAll(fd, take, size) == 0 && done == size;
}

[[noreturn]] void tooLargeInWorker() {
    abandonAllFiles();
    ::_exit(exitTooLarge);
}

// Tasks a worker holds at once: the next is waiting when it finishes one, so that it never
// waits for the parent.
constexpr size_t tasksInHand = 2;

struct Worker {
    pid_t pid = -1;
    // The parent's end of a socket: tasks to the worker, outcomes from it. A socket, not a
    // pipe, so that a task sent to a worker that has just died fails without a SIGPIPE.
    int channel = -1;
    bool told = false; // that no more tasks come
    std::string inbox;
    std::deque<Task> assigned; // in the order the worker converts them
    size_t next = 0;           // the picture being converted: groups[assigned[0].group][next]
};

// The signals that end a batch.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// A signal ignored by whoever started the program (nohup's SIGHUP) stays ignored.
bool ignoredFromTheStart(int signal) {
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

// The parent's signals: noted, and told to the loop through a pipe it polls.
volatile std::sig_atomic_t stopSignal = 0;
int wakeWrite = -1;

void noteStop(int signal) {
    if (stopSignal == 0)
        stopSignal = signal;
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

class Batch {
  public:
    Batch(const Options& options, const BatchPlan& plan)
        : options(options), plan(plan), groups(groupsOf(options)),
          outcomes(options.pictures.size()), progress(options.pictures.size(), options.progress) {
        for (size_t g = 0; g < groups.size(); ++g)
            queue.push_back({uint32_t(g), 0});
        workers.resize(size_t(std::min<size_t>(size_t(plan.jobs), groups.size())));
    }

    int run() {
        if (!catchSignals()) {
            for (size_t i = 0; i < outcomes.size(); ++i)
                record(i, {false, {}, "cannot start a process: out of pipes"});
            return failed;
        }
        std::fflush(stdout);
        for (;;) {
            handOut();
            if (stopSignal != 0)
                break;
            std::vector<pollfd> watched;
            std::vector<Worker*> of;
            for (Worker& w : workers)
                if (w.pid > 0) {
                    watched.push_back({w.channel, POLLIN, 0});
                    of.push_back(&w);
                }
            if (watched.empty())
                break;
            watched.push_back({wakeRead, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
                break;
            for (size_t i = 0; i < of.size(); ++i)
                if (watched[i].revents != 0)
                    take(*of[i]);
        }
        if (stopSignal != 0)
            stop();
        progress.finish();
        return failed;
    }

  private:
    bool catchSignals() {
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        wakeRead = wake[0];
        wakeWrite = wake[1];
        struct sigaction action {};
        action.sa_handler = noteStop;
        sigemptyset(&action.sa_mask);
        for (int s : endingSignals)
            if (!ignoredFromTheStart(s))
                ::sigaction(s, &action, nullptr);
        // Over the limit on file sizes a write fails with EFBIG, reported as a full disk is.
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }

    // Gives each worker tasks up to its hand, starting workers where there are none.
    void handOut() {
        for (Worker& w : workers) {
            while (!queue.empty() && stopSignal == 0 && w.assigned.size() < tasksInHand) {
                if (w.pid < 0 && !start(w)) {
                    if (std::none_of(workers.begin(), workers.end(),
                                     [](const Worker& o) { return o.pid > 0; }))
                        failQueued("cannot start a process");
                    return;
                }
                Task task = queue.front();
                if (::send(w.channel, &task, sizeof task, MSG_NOSIGNAL) != ssize_t(sizeof task))
                    break; // the worker has ended: its end is seen when its outcomes are read
                queue.pop_front();
                if (w.assigned.empty())
                    w.next = task.from;
                w.assigned.push_back(task);
            }
        }
        // Workers with nothing left to do end when they are told no more tasks come.
        if (queue.empty())
            for (Worker& w : workers)
                if (w.pid > 0 && w.assigned.empty() && !w.told) {
                    ::shutdown(w.channel, SHUT_WR);
                    w.told = true;
                }
    }

    bool start(Worker& w) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        // The child sets its own handlers before it takes a signal.
        sigset_t ending, before;
        sigemptyset(&ending);
        for (int s : endingSignals)
            sigaddset(&ending, s);
        ::sigprocmask(SIG_BLOCK, &ending, &before);
        pid_t parent = ::getpid();
        pid_t pid = ::fork();
        if (pid == 0) {
            for (const Worker& o : workers)
                if (o.channel >= 0)
                    ::close(o.channel);
            ::close(wakeRead);
            ::close(wakeWrite);
            ::close(ends[0]);
            // The worker's files are removed by their writer's own handler, which then lets
            // the signal end the worker.
            for (int s : endingSignals)
                if (!ignoredFromTheStart(s))
                    std::signal(s, SIG_DFL);
            ::sigprocmask(SIG_SETMASK, &before, nullptr);
            work(parent, ends[1]);
        }
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::close(ends[1]);
        if (pid < 0) {
            ::close(ends[0]);
            return false;
        }
        w = Worker{};
        w.pid = pid;
        w.channel = ends[0];
        return true;
    }

    // The worker's life: tasks in, outcomes out, until the parent has no more.
    [[noreturn]] void work(pid_t parent, int channel) {
        // It ends with its parent, however the parent ends; a parent already gone before the
        // request was made is seen by the worker's new parent.
        ::prctl(PR_SET_PDEATHSIG, ignoredFromTheStart(SIGTERM) ? SIGKILL : SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        limitMemory(plan.memoryEach);
        std::set_new_handler(tooLargeInWorker);
        holdSignalsAfterPublishing();
        for (Task task; readExactly(channel, &task, sizeof task);) {
            const Group& group = groups[task.group];
            for (size_t k = task.from; k < group.size(); ++k) {
                Written outcome = convertWithin(options.pictures[group[k]], options);
                if (!writeAll(channel, resultMessage(group[k], outcome)))
                    ::_exit(1);
                releaseSignalsAfterPublishing();
            }
        }
        ::_exit(0);
    }

    // What a worker has sent; its end when it has closed its pipe.
    void take(Worker& w) {
        char chunk[16384];
        ssize_t n = ::read(w.channel, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0) {
            retire(w);
            return;
        }
        w.inbox.append(chunk, size_t(n));
        while (w.inbox.size() >= sizeof(ResultHead)) {
            ResultHead head;
            std::memcpy(&head, w.inbox.data(), sizeof head);
            if (w.inbox.size() < head.size)
                break;
            Written outcome;
            outcome.ok = head.ok != 0;
            outcome.name = w.inbox.substr(sizeof head, head.writtenSize);
            outcome.why = w.inbox.substr(sizeof head + head.writtenSize,
                                         head.size - sizeof head - head.writtenSize);
            w.inbox.erase(0, head.size);
            record(head.picture, outcome);
            if (!w.assigned.empty() && ++w.next == groups[w.assigned.front().group].size()) {
                w.assigned.pop_front();
                if (!w.assigned.empty())
                    w.next = w.assigned.front().from;
            }
        }
    }

    // A worker that ended: the picture it was converting fails with the reason of its end,
    // and the rest of its tasks go back to the front of the queue, in their order.
    void retire(Worker& w) {
        ::close(w.channel);
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!w.assigned.empty() && stopSignal == 0) {
            std::string why =
                WIFEXITED(status) && WEXITSTATUS(status) == exitTooLarge ? tooLargeReason()
                : WIFSIGNALED(status) ? "stopped by signal " + std::to_string(WTERMSIG(status))
                                      : "failed";
            Task current = w.assigned.front();
            w.assigned.pop_front();
            record(groups[current.group][w.next], {false, {}, why});
            for (auto t = w.assigned.rbegin(); t != w.assigned.rend(); ++t)
                queue.push_front(*t);
            if (w.next + 1 < groups[current.group].size())
                queue.push_front({current.group, uint32_t(w.next + 1)});
        }
        w = Worker{};
    }

    void failQueued(const std::string& why) {
        for (Task task : queue)
            for (size_t k = task.from; k < groups[task.group].size(); ++k)
                record(groups[task.group][k], {false, {}, why});
        queue.clear();
    }

    // A picture's outcome, written out once those before it on the command line are.
    void record(size_t picture, const Written& outcome) {
        if (picture >= outcomes.size() || outcomes[picture])
            return;
        outcomes[picture] = outcome;
        if (outcome.ok)
            ++converted;
        else
            ++failed;
        progress.step();
        for (; reported < outcomes.size() && outcomes[reported]; ++reported) {
            const Written& o = *outcomes[reported];
            const std::string& name = options.pictures[reported];
            if (!o.ok)
                progress.say(failureLine(name, o.why));
            std::string lines = writtenLines(options, name, o);
            if (!lines.empty())
                progress.print(lines);
        }
    }

    // The signal goes on to the workers; what they finish before it ends them is still told,
    // then how far the batch got, and the parent ends by the same signal.
    void stop() {
        int signal = stopSignal;
        for (Worker& w : workers)
            if (w.pid > 0)
                ::kill(w.pid, signal == SIGPIPE ? SIGTERM : signal);
        for (Worker& w : workers)
            while (w.pid > 0)
                take(w);
        // Told in the order of the command line, those after a picture that never ended too.
        for (; reported < outcomes.size(); ++reported) {
            if (!outcomes[reported])
                continue;
            const Written& o = *outcomes[reported];
            if (!o.ok)
                progress.say(failureLine(options.pictures[reported], o.why));
            std::string lines = writtenLines(options, options.pictures[reported], o);
            if (!lines.empty() && signal != SIGPIPE)
                progress.print(lines);
        }
        progress.finish();
        sayOnce(std::string(program) + ": interrupted: " + std::to_string(converted) + " of " +
                std::to_string(outcomes.size()) + " pictures converted");
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        std::raise(signal);
        ::_exit(128 + signal);
    }

    const Options& options;
    const BatchPlan& plan;
    std::vector<Group> groups;
    std::deque<Task> queue;
    std::vector<Worker> workers;
    std::vector<std::optional<Written>> outcomes;
    size_t reported = 0, converted = 0;
    int failed = 0;
    Progress progress;
    int wakeRead = -1;
};

int processorsAllowed() {
    // The processors this process may run on, which a container or taskset may limit.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
               ? CPU_COUNT(&allowed)
               : int(::sysconf(_SC_NPROCESSORS_ONLN));
}

// The limit of the control group (version 2) the process runs in, if it has one.
std::optional<uint64_t> groupMemoryLimit() {
    std::ifstream self("/proc/self/cgroup");
    for (std::string line; std::getline(self, line);) {
        if (line.rfind("0::", 0) != 0)
            continue;
        std::ifstream max("/sys/fs/cgroup" + line.substr(3) + "/memory.max");
        uint64_t bytes = 0;
        if (max >> bytes)
            return bytes;
    }
    return std::nullopt;
}

} // namespace

uint64_t defaultMemory() {
    uint64_t machine = uint64_t(::sysconf(_SC_PHYS_PAGES)) * uint64_t(::sysconf(_SC_PAGESIZE));
    if (std::optional<uint64_t> group = groupMemoryLimit())
        machine = std::min(machine, *group);
    return std::max(machine / 2, minimumMemory);
}

BatchPlan planBatch(const Options& options) {
    // One picture in this process has its readers' own limits: a share of the machine's memory
    // would bound nothing they do not, and finding it costs more than a small picture's
    // conversion takes to start.
    if (options.pictures.size() == 1 && options.memory == 0)
        return {1, 0};
    uint64_t budget = options.memory != 0 ? options.memory : defaultMemory();
    int jobs = options.jobs != 0 ? options.jobs : std::clamp(processorsAllowed(), 1, 64);
    jobs = std::max(1, std::min<int>(jobs, int(options.pictures.size())));
    if (budget / uint64_t(jobs) < pictureMemory)
        jobs = int(std::clamp<uint64_t>(budget / pictureMemory, 1, uint64_t(jobs)));
    return {jobs, budget / uint64_t(jobs)};
}

int convertAll(const Options& options, const BatchPlan& plan) {
    if (options.pictures.size() == 1)
        return convertHere(options, plan);
    return Batch(options, plan).run();
}
