// readgif_bench PICTURES READGIF BARE [RUNS]: runs readgif and the bare giflib decode by turns
// on each benchmark picture, and prints the median wall time and peak memory (the children's
// maximum resident set, from wait4) of each, with readgif's ratio to the bare decode.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double timeGoal = 1.3;
constexpr double memoryGoal = 1.2;

struct Sample {
    double milliseconds = 0;
    long peakKilobytes = 0;
    int status = -1;
};

Sample runOnce(const std::string& program, const std::string& picture) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), picture.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Sample sample;
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    sample.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    sample.peakKilobytes = usage.ru_maxrss;
    sample.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return sample;
}

template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Summary {
    double milliseconds;
    long peakKilobytes;
    bool allSucceeded;
};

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

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("Usage: readgif_bench PICTURES READGIF BARE [RUNS]\n", stderr);
        return 2;
    }
    std::filesystem::path pictures = argv[1];
    std::string readgif = argv[2];
    std::string bare = argv[3];
    int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
    const char* names[] = {"320x200", "1920x1080", "8000x8000"};

    std::printf("%d runs each, medians; goals: time within %.1fx, peak memory within %.1fx\n\n",
                runs, timeGoal, memoryGoal);
    std::printf("%-10s %10s %10s %6s  %10s %10s %6s\n", "picture", "bare ms", "readgif ms", "ratio",
                "bare KB", "readgif KB", "ratio");
    bool goalsMet = true;
    for (const char* name : names) {
        std::string picture = (pictures / (std::string("bench-") + name + ".gif")).string();
        std::vector<Sample> bareSamples, readgifSamples;
        for (int run = 0; run < runs; ++run) {
            bareSamples.push_back(runOnce(bare, picture));
            readgifSamples.push_back(runOnce(readgif, picture));
        }
        Summary b = summarise(bareSamples);
        Summary r = summarise(readgifSamples);
        double timeRatio = r.milliseconds / b.milliseconds;
        double memoryRatio = double(r.peakKilobytes) / double(b.peakKilobytes);
        bool met =
            timeRatio <= timeGoal && memoryRatio <= memoryGoal && b.allSucceeded && r.allSucceeded;
        goalsMet = goalsMet && met;
        std::printf("%-10s %10.1f %10.1f %6.2f  %10ld %10ld %6.2f  %s\n", name, b.milliseconds,
                    r.milliseconds, timeRatio, b.peakKilobytes, r.peakKilobytes, memoryRatio,
                    !b.allSucceeded || !r.allSucceeded ? "FAILED RUNS"
                    : met                              ? "goal met"
                                                       : "goal missed");
    }
    return goalsMet ? 0 : 1;
}
