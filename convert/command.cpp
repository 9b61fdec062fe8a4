#include "convert/command.h"

#include "convert/convert.h"
#include "convert/output.h"
#include "ground/command_line.h"
#include "ground/quote.h"
#include "ground/safe_file.h"
#include "ground/standard_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace convert {
namespace {

constexpr const char* program = programName;
// A picture read from a pipe is held in memory whole: past this it is refused.
constexpr size_t largestPipedPicture = size_t{128} << 20;
// A batch of more than this many pictures shows its progress on a terminal.
constexpr size_t quietBatch = 4;

// One line on standard error in one write, so that lines of processes running at once never
// mix.
void sayOnce(const std::string& line) {
    writeAll(STDERR_FILENO, line + "\n");
}

std::string failureLine(const std::string& picture, const std::string& reason) {
    return std::string(program) + ": " + quotePictureName(picture) + ": " + reason;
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

void reportWritten(const Options& options, const Outcome& outcome) {
    if (options.verbose && outcome.ok && outcome.written != "-")
        std::printf("%s\n", quoteName(outcome.written).c_str());
    std::fflush(stdout);
}

// Every picture in this process, one after the other.
int convertInTurn(const Options& options, Progress& progress) {
    int failed = 0;
    for (const std::string& picture : options.pictures) {
        Outcome outcome = convertPicture(picture, options);
        if (!outcome.ok) {
            progress.say(failureLine(picture, outcome.reason));
            ++failed;
        }
        reportWritten(options, outcome);
        progress.step();
    }
    return failed;
}

// Each picture in a process of its own, `jobs` at a time: the program's state is the
// process's, so pictures converted at once never share it. A process tells its failure
// through a pipe, and the parent writes it.
struct Running {
    size_t picture;
    int reasonPipe;
};

std::string readAll(int fd) {
    std::string text;
    char chunk[512];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(chunk, size_t(n));
    }
}

[[noreturn]] void runChild(const std::string& picture, const Options& options, int reasonPipe) {
    Outcome outcome = convertPicture(picture, options);
    if (!outcome.ok)
        ::write(reasonPipe, outcome.reason.data(), outcome.reason.size());
    reportWritten(options, outcome);
    ::_exit(outcome.ok ? 0 : 1);
}

int convertAtOnce(const Options& options, int jobs, Progress& progress) {
    std::map<pid_t, Running> running;
    size_t next = 0;
    int failed = 0;
    std::fflush(stdout);
    while (next < options.pictures.size() || !running.empty()) {
        while (next < options.pictures.size() && int(running.size()) < jobs) {
            int fds[2];
            if (::pipe(fds) != 0) {
                progress.say(failureLine(options.pictures[next], "cannot start: out of pipes"));
                ++failed;
                ++next;
                continue;
            }
            pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                runChild(options.pictures[next], options, fds[1]);
            }
            ::close(fds[1]);
            if (pid < 0) {
                ::close(fds[0]);
                progress.say(failureLine(options.pictures[next], "cannot start a process"));
                ++failed;
                ++next;
                continue;
            }
            running[pid] = {next++, fds[0]};
        }
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        auto it = running.find(pid);
        if (it == running.end())
            continue;
        std::string reason = readAll(it->second.reasonPipe);
        ::close(it->second.reasonPipe);
        bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok) {
            if (reason.empty())
                reason = WIFSIGNALED(status)
                             ? "stopped by signal " + std::to_string(WTERMSIG(status))
                             : "failed";
            progress.say(failureLine(options.pictures[it->second.picture], reason));
            ++failed;
        }
        running.erase(it);
        progress.step();
    }
    return failed;
}

int jobsFor(const Options& options) {
    int jobs = options.jobs;
    if (jobs == 0) {
        // The processors this process may run on, which a container or taskset may limit.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                        ? CPU_COUNT(&allowed)
                        : int(::sysconf(_SC_NPROCESSORS_ONLN));
        jobs = std::clamp(cores, 1, 64);
    }
    return std::min<int>(jobs, int(options.pictures.size()));
}

} // namespace

int runConvert(int argc, char** argv) {
    Parsed parsed = parseOptions(argc, argv);
    switch (parsed.outcome) {
    case ParseOutcome::help:
        return printHelp(helpText);
    case ParseOutcome::version:
        return printVersion("convert");
    case ParseOutcome::usageError:
        return usageError("convert", parsed.error);
    case ParseOutcome::run:
        break;
    }
    for (const std::string& warning : parsed.warnings)
        sayOnce(std::string(program) + " convert: " + warning);
    Options& options = parsed.options;
    if (std::find(options.pictures.begin(), options.pictures.end(), standardInputName) !=
        options.pictures.end()) {
        std::string why;
        options.standardInputFile = standardInputAsFile(largestPipedPicture, why);
        if (options.standardInputFile.empty()) {
            sayOnce(failureLine(standardInputName, why));
            return 1;
        }
    }
    if (!options.directory.empty()) {
        struct stat directory;
        const char* why = ::stat(options.directory.c_str(), &directory) != 0 ? std::strerror(errno)
                          : !S_ISDIR(directory.st_mode)                      ? "Not a directory"
                                                                             : nullptr;
        if (why != nullptr) {
            sayOnce(fileMessage(program, options.directory, why));
            return 1;
        }
    }
    removePartialOutputOnSignals();
    Progress progress(options.pictures.size(), options.progress);
    int jobs = jobsFor(options);
    int failed =
        jobs <= 1 ? convertInTurn(options, progress) : convertAtOnce(options, jobs, progress);
    progress.finish();
    return failed == 0 ? 0 : 1;
}

} // namespace convert
