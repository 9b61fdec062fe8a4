// peak_memory PROGRAM [ARGUMENTS]: runs the program and writes to descriptor 3 its peak memory
// (maximum resident set, kilobytes), its wall time and its processor time, its children's
// included (microseconds), and ends with its status.
// Linked statically and calling no C++ library, it stays far smaller than anything it measures:
// a child's peak counts the pages of the process it was forked from.
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long microseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    long long start = microseconds();
    pid_t pid = fork();
    if (pid == 0) {
        close(3);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
        return 126;
    }
    long long wall = microseconds() - start;
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    long long processor = (children.ru_utime.tv_sec + children.ru_stime.tv_sec) * 1000000LL +
                          children.ru_utime.tv_usec + children.ru_stime.tv_usec;
    dprintf(3, "%ld %lld %lld\n", usage.ru_maxrss, wall, processor);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
