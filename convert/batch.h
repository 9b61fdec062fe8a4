// Running the pictures of one command line: one picture in this process, a batch in worker
// processes that live for the whole batch, each converting picture after picture, within a
// budget of memory.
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

// Converts every picture of the options; gives the count of pictures that could not be
// converted. A signal that ends the batch ends its workers first, and the batch then says how
// many of its pictures it converted.
int convertAll(const Options& options, const BatchPlan& plan);
