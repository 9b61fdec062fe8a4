#include "convert/batch.h"

#include "convert/convert.h"
#include "convert/output.h"
#include "convert/progress.h"
#include "convert/stop_signals.h"
#include "convert/workers.h"
#include "ground/command_line.h"
#include "ground/quote.h"
#include "ground/safe_file.h"
#include "ground/standard_input.h"
#include "library/load.h"
#include "pictures/pictures.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* program = programName;
// A worker's exit status when an allocation failed: its picture needs more than its share.
constexpr int exitTooLarge = 3;

std::string tooLargeReason() {
    return asReason(pictures::faultText(pictures::Fault::tooLarge));
}

std::string failureLine(const std::string& picture, const std::string& why) {
    return std::string(program) + ": " + quotePictureName(picture) + ": " + why;
}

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
    // One picture alone: its reader may take a second processor if one is idle.
    pictures::allowSecondThread(true);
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
// The parent hands each worker tasks and writes every line, in the order of the command line.
// A worker's memory is limited to its share of the batch's budget. A worker that dies (a
// library's fault, a signal) takes only its picture with it: the parent reports that picture
// and starts another worker for the rest.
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

[[noreturn]] void tooLargeInWorker() {
    abandonAllFiles();
    ::_exit(exitTooLarge);
}

// Tasks a worker holds at once: the next is waiting when it finishes one, so that it never
// waits for the parent.
constexpr size_t tasksInHand = 2;

// The tasks a worker holds, in the order it converts them.
struct Hand {
    std::deque<Task> assigned;
    size_t next = 0; // the picture being converted: groups[assigned[0].group][next]
};

class Batch {
  public:
    Batch(const Options& options, const BatchPlan& plan)
        : options(options), plan(plan), groups(groupsOf(options)),
          pool(std::min<size_t>(size_t(plan.jobs), groups.size())), hands(pool.size()),
          outcomes(options.pictures.size()), progress(options.pictures.size(), options.progress) {
        for (size_t g = 0; g < groups.size(); ++g)
            queue.push_back({uint32_t(g), 0});
    }

    int run() {
        if (!catchStopSignals()) {
            for (size_t i = 0; i < outcomes.size(); ++i)
                record(i, {false, {}, "cannot start a process: out of pipes"});
            return failed;
        }
        std::fflush(stdout);
        for (std::vector<size_t> ready;;) {
            handOut();
            if (stopSignal() != 0 || !pool.anyRunning() || !pool.wait(stopWakeDescriptor(), ready))
                break;
            for (size_t w : ready)
                take(w);
        }
        if (stopSignal() != 0)
            stop();
        progress.finish();
        return failed;
    }

  private:
    // Gives each worker tasks up to its hand, starting workers where there are none.
    void handOut() {
        for (size_t w = 0; w < pool.size(); ++w) {
            Hand& hand = hands[w];
            while (!queue.empty() && stopSignal() == 0 && hand.assigned.size() < tasksInHand) {
                if (!pool.running(w) && !start(w)) {
                    if (!pool.anyRunning())
                        failQueued("cannot start a process");
                    return;
                }
                Task task = queue.front();
                if (!pool.send(w, task))
                    break; // the worker has ended: its end is seen when its outcomes are read
                queue.pop_front();
                if (hand.assigned.empty())
                    hand.next = task.from;
                hand.assigned.push_back(task);
            }
        }
        // Workers with nothing left to do end when they are told no more tasks come.
        if (queue.empty())
            for (size_t w = 0; w < pool.size(); ++w)
                if (pool.running(w) && hands[w].assigned.empty() && !pool.finished(w))
                    pool.finish(w);
    }

    bool start(size_t w) {
        hands[w] = Hand{};
        return pool.start(w, work, this);
    }

    // The worker's life: tasks in, outcomes out, until the parent has no more.
    static void work(int channel, void* context) {
        const Batch& batch = *static_cast<const Batch*>(context);
        limitMemory(batch.plan.memoryEach);
        std::set_new_handler(tooLargeInWorker);
        holdSignalsAfterPublishing();
        for (Task task; nextTask(channel, task);) {
            const Group& group = batch.groups[task.group];
            for (size_t k = task.from; k < group.size(); ++k) {
                Written outcome = convertWithin(batch.options.pictures[group[k]], batch.options);
                if (!tell(channel, group[k], outcome))
                    ::_exit(1);
                releaseSignalsAfterPublishing();
            }
        }
    }

    // What a worker has told; its end when it has closed its socket.
    void take(size_t w) {
        std::vector<Report> reports;
        int status = 0;
        bool running = pool.read(w, reports, status);
        Hand& hand = hands[w];
        for (const Report& report : reports) {
            record(report.picture, report.outcome);
            if (!hand.assigned.empty() &&
                ++hand.next == groups[hand.assigned.front().group].size()) {
                hand.assigned.pop_front();
                if (!hand.assigned.empty())
                    hand.next = hand.assigned.front().from;
            }
        }
        if (!running)
            retire(w, status);
    }

    // A worker that ended: the picture it was converting fails with the reason of its end,
    // and the rest of its tasks go back to the front of the queue, in their order.
    void retire(size_t w, int status) {
        Hand& hand = hands[w];
        if (!hand.assigned.empty() && stopSignal() == 0) {
            std::string why =
                WIFEXITED(status) && WEXITSTATUS(status) == exitTooLarge ? tooLargeReason()
                : WIFSIGNALED(status) ? "stopped by signal " + std::to_string(WTERMSIG(status))
                                      : "failed";
            Task current = hand.assigned.front();
            hand.assigned.pop_front();
            record(groups[current.group][hand.next], {false, {}, why});
            for (auto t = hand.assigned.rbegin(); t != hand.assigned.rend(); ++t)
                queue.push_front(*t);
            if (hand.next + 1 < groups[current.group].size())
                queue.push_front({current.group, uint32_t(hand.next + 1)});
        }
        hands[w] = Hand{};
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
    [[noreturn]] void stop() {
        int signal = stopSignal();
        pool.signalAll(signal == SIGPIPE ? SIGTERM : signal);
        for (size_t w = 0; w < pool.size(); ++w)
            while (pool.running(w))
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
        endBySignal(signal);
    }

    const Options& options;
    const BatchPlan& plan;
    std::vector<Group> groups;
    std::deque<Task> queue;
    WorkerPool pool;
    std::vector<Hand> hands;
    std::vector<std::optional<Written>> outcomes;
    size_t reported = 0, converted = 0;
    int failed = 0;
    Progress progress;
};

} // namespace

int convertAll(const Options& options, const BatchPlan& plan) {
    if (options.pictures.size() == 1)
        return convertHere(options, plan);
    return Batch(options, plan).run();
}
