// Running the pictures of one command line: one picture in this process, a batch in worker
// processes that live for the whole batch (convert/workers.h), each converting picture after
// picture within its share of the budget of memory (convert/budget.h).
#pragma once

#include "convert/budget.h"
#include "convert/options.h"

// Converts every picture of the options; gives the count of pictures that could not be
// converted. A signal that ends the batch ends its workers first, and the batch then says how
// many of its pictures it converted.
int convertAll(const Options& options, const BatchPlan& plan);
