#include "convert/command.h"

#include "convert/batch.h"
#include "convert/options.h"
#include "convert/output.h"

#include <cstdio>
#include <string>

namespace convert {
namespace {

constexpr const char* program = "tesseragrapher";

} // namespace

int runConvert(int argc, char** argv) {
    Parsed parsed = parseOptions(argc, argv);
    switch (parsed.outcome) {
    case ParseOutcome::help:
        std::fputs(helpText, stdout);
        return 0;
    case ParseOutcome::version:
        std::fputs(versionText, stdout);
        return 0;
    case ParseOutcome::usageError:
        std::fprintf(stderr, "%s convert: %s\nTry '%s convert --help' for more information.\n",
                     program, parsed.error.c_str(), program);
        return 2;
    case ParseOutcome::run:
        break;
    }
    const Options& options = parsed.options;
    std::string why;
    if (!options.directory.empty() && !makeDirectories(options.directory, why)) {
        std::fprintf(stderr, "%s: %s\n", program, why.c_str());
        return 1;
    }
    return convertAll(options, planBatch(options)) == 0 ? 0 : 1;
}

} // namespace convert
