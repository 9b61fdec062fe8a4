// The memory a batch may take, shared among its jobs: how many jobs run at once, and holding a
// process to its share.
#pragma once

#include "convert/options.h"

#include <cstdint>

// What the pictures may use: how many are converted at once, and the memory each job may take
// beyond what the program holds before it converts anything.
struct BatchPlan {
    int jobs = 1;
    uint64_t memoryEach = 0; // 0: no limit beyond the readers' own
};

// Half the memory of the machine, or of the control group the process runs in where that is
// less.
uint64_t defaultMemory();

// The jobs of options.jobs (or one per processor), no more than there are pictures, and fewer
// where the budget would give each less than a picture may need. A single picture without
// --memory is left to its readers' own limits.
BatchPlan planBatch(const Options& options);

// Allocations beyond `more` bytes over what the process holds now fail. The soft limit only:
// the hard one stays as the user set it.
void limitMemory(uint64_t more);
