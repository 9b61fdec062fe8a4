// readgif_bench BUILD PICTURES [RUNS]: on each benchmark picture, runs by turns the bare giflib
// decode, readgif, and a whole conversion through the headless host (title, prompt, decode,
// overview, F1, F4, Esc, Esc, an empty name), and prints the median wall time of each with its
// ratio to the bare decode, and the peak memory (maximum resident set) of readgif and of the
// program beside that of an empty C++ program; peak_memory measures each run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The goals: readgif's and the conversion's time as a multiple of the bare decode's (0: none
// at that size, where starting a process is all of the time), memory in kilobytes.
struct Picture {
    const char* name;
    double readgifGoal;
    double conversionGoal;
};
constexpr Picture pictures[] = {
    {"plasma-320x200", 0, 2.0},        {"plasma-1920x1080", 1.1, 1.15},
    {"rose-1643x1080", 1.1, 1.15},     {"plasma-8000x8000", 1.05, 1.1},
    {"gradient-1920x1080", 1.1, 1.15}, {"gradient-8000x8000", 1.05, 1.1},
};
constexpr long programMemoryGoal = 1024; // above the empty program
constexpr long decoderMemoryGoal = 4096;

// P stands for P.GIF, the link that main points at each picture in turn, so one script serves them
// all.
const char* conversionScript = "key Enter\ntext P\nkey Enter\nkey F1\nkey F4\nkey Esc\nkey Esc\n"
                               "key Enter\n";

// The defaults describe a failed run, which is what runOnce returns when it gets no pipe.
struct Sample {
    double milliseconds = 0;
    double processorMilliseconds = 0; // user and system time, the programs it started included
    long peakKilobytes = 0;
    bool succeeded = false;
};

// Runs the command in the directory through peak_memory, which measures it.
Sample runOnce(const std::string& launcher, const std::vector<std::string>& command,
               const fs::path& directory) {
    // The launcher comes first and the measured command follows as its arguments, the form
    // peak_memory expects.
    std::vector<char*> argv = {const_cast<char*>(launcher.c_str())};
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    // The figures travel through a pipe of their own, apart from the program's output, which is
    // discarded.
    int report[2];
    if (pipe(report) != 0) {
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // peak_memory writes its report to descriptor 3 and closes that descriptor in the program
        // it starts.
        dup2(report[1], 3);
        // The conversion finds its script and picture by bare names, so it has to start in the
        // work directory.
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent's copy of the write end must go before the read; otherwise a launcher that died
    // without reporting would leave the read waiting for ever.
    close(report[1]);
    // Zeroed, and read one byte short of its size, so the text ends with a zero for sscanf.
    char text[64] = {};
    ssize_t length = read(report[0], text, sizeof text - 1);
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Sample sample;
    long long micros = 0;
    long long processorMicros = 0;
    // Without all three numbers the times stay 0 and the run counts as failed.
    if (length > 0 &&
        std::sscanf(text, "%ld %lld %lld", &sample.peakKilobytes, &micros, &processorMicros) == 3) {
        sample.milliseconds = double(micros) / 1000;
        sample.processorMilliseconds = double(processorMicros) / 1000;
        // peak_memory ends with the status of the program it ran, so this covers the measured
        // program as well as the launcher.
        sample.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return sample;
}

struct Summary {
    double milliseconds = 0;
    double processorMilliseconds = 0;
    long peakKilobytes = 0;
    bool allSucceeded = true;
};

// With the default 9 runs this is the fifth smallest value, so a few slow runs do not move it. The
// list must not be empty.
template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each figure has its own median, so the three need not come from the same run. A single failure
// clears allSucceeded.
Summary summarise(const std::vector<Sample>& samples) {
    std::vector<double> times, processorTimes;
    std::vector<long> peaks;
    Summary summary;
    for (const Sample& s : samples) {
        times.push_back(s.milliseconds);
        processorTimes.push_back(s.processorMilliseconds);
        peaks.push_back(s.peakKilobytes);
        summary.allSucceeded = summary.allSucceeded && s.succeeded;
    }
    summary.milliseconds = median(times);
    summary.processorMilliseconds = median(processorTimes);
    summary.peakKilobytes = median(peaks);
    return summary;
}

// The text is seven characters wide for ratios below 100, to fit its column: against a goal of
// 1.1, 1.08 gives " 1.08x+" and 1.2 gives " 1.20x!". A goal of 0 leaves a blank for the mark.
std::string ratioText(double ratio, double goal) {
    char text[32];
    std::snprintf(text, sizeof text, "%5.2fx%s", ratio,
                  goal == 0       ? " "
                  : ratio <= goal ? "+"
                                  : "!");
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("Usage: readgif_bench BUILD PICTURES [RUNS]\n", stderr);
        return 2;
    }
    // Made absolute because runOnce changes directory before it starts the launcher, where
    // relative paths would no longer lead to the programs or pictures.
    fs::path build = fs::absolute(argv[1]);
    fs::path pictureDir = fs::absolute(argv[2]);
    int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
    std::string bare = (build / "gif_bare_decode").string();
    std::string readgif = (build / "readgif").string();
    std::string program = (build / "tesseragrapher-headless").string();
    std::string empty = (build / "empty_program").string();
    std::string launcher = (build / "peak_memory").string();
    // The process number keeps two benchmarks running at once out of each other's files.
    fs::path work = fs::temp_directory_path() / ("readgif-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the first run.
    std::ofstream(work / "conversion.txt") << conversionScript;

    std::printf("%d runs each, medians of wall time (goals: + met, ! missed), of processor time\n"
                "(user and system, the decoder's included) and of peak memory\n\n",
                runs);
    std::printf("%-19s %8s %8s %7s %8s %7s | %7s %7s | %7s %7s %7s\n", "", "bare ms", "readgif", "",
                "convert", "", "readgif", "convert", "bare KB", "readgif", "program");
    bool goalsMet = true;
    std::vector<Sample> emptySamples;
    std::vector<long> programPeaks;
    for (const Picture& p : pictures) {
        fs::path picture = pictureDir / (std::string(p.name) + ".gif");
        // A picture that is not there is left out of the table and does not count against the
        // goals.
        if (!fs::exists(picture)) {
            std::printf("%-19s (no picture)\n", p.name);
            continue;
        }
        // create_symlink fails on an existing name, so the previous picture's link goes first.
        fs::remove(work / "P.GIF");
        fs::create_symlink(picture, work / "P.GIF");
        std::vector<Sample> bareSamples, readgifSamples, conversionSamples;
        for (int run = 0; run < runs; ++run) {
            bareSamples.push_back(runOnce(launcher, {bare, picture.string()}, work));
            readgifSamples.push_back(runOnce(launcher, {readgif, picture.string()}, work));
            conversionSamples.push_back(runOnce(launcher, {program, "conversion.txt"}, work));
            // Each conversion starts without the P.ANS of the one before.
            fs::remove(work / "P.ANS");
            // The empty program takes its turn with every picture, so its median draws on the
            // whole session: 54 runs for six pictures at 9 runs each.
            emptySamples.push_back(runOnce(launcher, {empty}, work));
        }
        Summary b = summarise(bareSamples);
        Summary r = summarise(readgifSamples);
        Summary c = summarise(conversionSamples);
        double readgifRatio = r.milliseconds / b.milliseconds;
        double conversionRatio = c.milliseconds / b.milliseconds;
        bool ok = b.allSucceeded && r.allSucceeded && c.allSucceeded;
        // A goal of 0 exempts readgif's time only; the conversion's time and readgif's memory are
        // checked for every picture.
        goalsMet = goalsMet && ok && (p.readgifGoal == 0 || readgifRatio <= p.readgifGoal) &&
                   conversionRatio <= p.conversionGoal && r.peakKilobytes <= decoderMemoryGoal;
        programPeaks.push_back(c.peakKilobytes);
        std::printf("%-19s %8.1f %8.1f %7s %8.1f %7s | %6.2fx %6.2fx | %7ld %7ld %7ld%s\n", p.name,
                    b.milliseconds, r.milliseconds, ratioText(readgifRatio, p.readgifGoal).c_str(),
                    c.milliseconds, ratioText(conversionRatio, p.conversionGoal).c_str(),
                    r.processorMilliseconds / b.processorMilliseconds,
                    c.processorMilliseconds / b.processorMilliseconds, b.peakKilobytes,
                    r.peakKilobytes, c.peakKilobytes, ok ? "" : "  FAILED RUNS");
    }
    Summary e = summarise(emptySamples);
    // The picture with the highest median peak decides, since the memory goal is one for the
    // program and not one for each picture.
    long mostProgram =
        programPeaks.empty() ? 0 : *std::max_element(programPeaks.begin(), programPeaks.end());
    // If the empty program peaks at 3500 KB, the program may reach 4524 KB.
    bool memoryMet = mostProgram <= e.peakKilobytes + programMemoryGoal;
    goalsMet = goalsMet && memoryMet;
    std::printf("\nempty C++ program: %.1f ms, %ld KB; the program at most %ld KB (%+ld KB)%s\n",
                e.milliseconds, e.peakKilobytes, mostProgram, mostProgram - e.peakKilobytes,
                memoryMet ? "" : " !");
    std::printf("goals: readgif within 1.1x at 1920 x 1080, 1.05x at 8000 x 8000, under %ld KB;\n"
                "the conversion within 2x at 320 x 200, 1.15x, 1.1x; the program within %ld KB "
                "of the empty one\n",
                decoderMemoryGoal, programMemoryGoal);
    // remove_all deletes the link P.GIF itself and does not follow it, so the picture stays.
    fs::remove_all(work);
    return goalsMet ? 0 : 1;
}
