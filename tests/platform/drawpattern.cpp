// A stand-in for the system's own programs in the runner's tests: it draws a known pattern on
// the 320 x 200 screen and says something on standard error. With the argument "crash" it
// draws 10 rows and then dies of a signal; with "short" it draws 10 rows and ends with status 3;
// with "long" it draws 1000 rows, five screens; with "signals" it draws nothing and says which
// signals it was started with blocked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    const char* how = argc > 1 ? argv[1] : "";
    if (std::strstr(how, "signals") != nullptr) {
        std::FILE* status = std::fopen("/proc/self/status", "r");
        char line[256];
        while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
            if (std::strncmp(line, "SigBlk:", 7) == 0)
                std::fputs(line, stderr);
        return 0;
    }
    // The argument arrives as a host path ("./crash"), as a picture's name would.
    bool crash = std::strstr(how, "crash") != nullptr, fail = std::strstr(how, "short") != nullptr;
    bool partial = crash || fail;
    int rows = partial ? 10 : std::strstr(how, "long") != nullptr ? 1000 : 200;
    std::vector<unsigned char> row(320);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < 320; ++x)
            row[x] = static_cast<unsigned char>((x + 3 * y) & 0xFF);
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "drawn for %s\nsecond line\n", how);
    std::fflush(stderr);
    if (crash)
        std::abort(); // dies of a signal, one that the sanitizers leave alone
    return fail ? 3 : 0;
}
