// convert_bench PICTURES TESSERAGRAPHER BARE_DECODE CHAFA [RUNS]: tesseragrapher convert
// against a bare giflib decode and against chafa on the same pictures, by turns in one run;
// prints the median wall time and peak memory (the child's maximum resident set, from wait4)
// of each, the ratio, and whether the goal is met.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Command = std::vector<std::string>;

// Until the child has been waited for, status stays at -1, which summarise counts as a failure
// like any other value but 0.
struct Sample {
    double milliseconds = 0;
    long peakKilobytes = 0;
    int status = -1;
};

// Times a command from just before fork until wait4 returns, so process start, loading and
// teardown are part of the figure for both sides of a race.
Sample runOnce(const Command& command) {
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        // Output is discarded, so neither a terminal's speed enters the time nor a picture the
        // printed table.
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the flush of stdio buffers copied from the
        // parent, which could otherwise print the table's heading a second time; 127 marks the run
        // as failed.
        _exit(127);
    }
    Sample sample;
    rusage usage{};
    int status = 0;
    // wait4 reports this one child's usage, where getrusage for children would give the largest of
    // all those run so far.
    wait4(pid, &status, 0, &usage);
    sample.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    sample.peakKilobytes = usage.ru_maxrss;
    // A child killed by a signal gives 128 plus its number: 139 for signal 11.
    sample.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return sample;
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper middle value
// (index 2 of 4), and an empty list has none: main keeps runs at 1 or more.
template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Summary {
    double milliseconds;
    long peakKilobytes;
    bool ok;
};

// The two medians are taken separately and may come from different runs. A single failed run
// clears ok for the whole set.
Summary summarise(const std::vector<Sample>& samples) {
    std::vector<double> times;
    std::vector<long> peaks;
    bool ok = true;
    for (const Sample& s : samples) {
        times.push_back(s.milliseconds);
        peaks.push_back(s.peakKilobytes);
        ok = ok && s.status == 0;
    }
    return {median(times), median(peaks), ok};
}

struct Race {
    const char* what;
    Command ours;
    const char* otherName;
    Command other;
    double timeGoal;        // our time at most this times the other's
    long peakGoalKilobytes; // our peak memory below this, 0 for none
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("Usage: convert_bench PICTURES TESSERAGRAPHER BARE_DECODE CHAFA [RUNS]\n",
                   stderr);
        return 2;
    }
    std::string dir = argv[1], program = argv[2], bare = argv[3], chafa = argv[4];
    // Text that is no number reads as 0 and is raised to one run.
    int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 7;
    auto convert = [&](const std::string& picture) {
        return Command{program, "convert", "-o", "-", dir + "/" + picture};
    };
    auto chafaOn = [&](const std::string& picture) {
        return Command{chafa, "-f", "symbols", "-c", "16", "-s", "79x50", dir + "/" + picture};
    };
    const Race races[] = {
        {"GIF 1920 x 1080",
         convert("photo-1920x1080.gif"),
         "bare giflib",
         {bare, dir + "/photo-1920x1080.gif"},
         1.1,
         0},
        {"PNG 1920 x 1080", convert("photo-1920x1080.png"), "chafa", chafaOn("photo-1920x1080.png"),
         1.0, 0},
        {"JPEG 1920 x 1080", convert("photo-1920x1080.jpg"), "chafa",
         chafaOn("photo-1920x1080.jpg"), 1.0, 0},
        {"JPEG 8000 x 8000", convert("photo-8000x8000.jpg"), "chafa",
         chafaOn("photo-8000x8000.jpg"), 0.5, 64 * 1024},
    };
    std::printf("%d runs each, by turns, medians\n\n", runs);
    std::printf("%-17s %-11s %9s %9s %6s %9s %9s  %s\n", "picture", "against", "ours ms",
                "their ms", "ratio", "ours KB", "their KB", "goal");
    bool allMet = true;
    for (const Race& race : races) {
        std::vector<Sample> ours, theirs;
        // Alternating the programs spreads a slow spell of the machine over both.
        for (int run = 0; run < runs; ++run) {
            ours.push_back(runOnce(race.ours));
            theirs.push_back(runOnce(race.other));
        }
        Summary o = summarise(ours), t = summarise(theirs);
        double ratio = o.milliseconds / t.milliseconds;
        // The time limit is inclusive, the memory limit strict: with 64 * 1024, a peak of 65536 KB
        // misses.
        bool met = o.ok && t.ok && ratio <= race.timeGoal &&
                   (race.peakGoalKilobytes == 0 || o.peakKilobytes < race.peakGoalKilobytes);
        allMet = allMet && met;
        // to_string writes 1.100000, cut here to 1.1; a goal with two decimals would lose its
        // last.
        std::string goal = "time within " + std::to_string(race.timeGoal).substr(0, 3) + "x";
        if (race.peakGoalKilobytes != 0)
            goal += ", peak under " + std::to_string(race.peakGoalKilobytes / 1024) + " MB";
        std::printf("%-17s %-11s %9.1f %9.1f %6.2f %9ld %9ld  %s: %s\n", race.what, race.otherName,
                    o.milliseconds, t.milliseconds, ratio, o.peakKilobytes, t.peakKilobytes,
                    goal.c_str(),
                    !o.ok || !t.ok ? "FAILED RUNS"
                    : met          ? "met"
                                   : "missed");
    }
    return allMet ? 0 : 1;
}
