#include "convert/budget.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What one picture may need: a job is given no less while the budget allows it.
constexpr uint64_t pictureMemory = uint64_t(256) << 20;

// The data segment the process holds now, from the kernel's count.
uint64_t dataNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmData:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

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
