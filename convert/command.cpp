#include "convert/command.h"

#include "convert/batch.h"
#include "convert/options.h"
#include "convert/output.h"
#include "ground/command_line.h"
#include "ground/safe_file.h"
#include "ground/standard_input.h"
#include "pictures/pictures.h"

#include <algorithm>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* program = programName;
// A picture read from a pipe is held in memory whole: past this it is refused.
constexpr size_t largestPipedPicture = size_t{128} << 20;

// A stream is read on only if its first bytes are those of a picture.
bool startsAsPicture(std::string_view first, std::string& why) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(first.data());
    if (pictureKindOf(bytes, first.size()).format != pictures::Format::unknown)
        return true;
    why = asReason(pictures::faultText(pictures::Fault::notPicture));
    return false;
}

} // namespace

int runConvert(int argc, char** argv) {
    OptionReader reader(convertOptions, argc, argv);
    Parsed parsed = parseOptions(reader);
    if (int status = reader.answer(parsed.step, helpText); status >= 0)
        return status;
    for (const std::string& warning : parsed.warnings)
        sayOnce(std::string(program) + " convert: " + warning);
    Options& options = parsed.options;
    if (std::find(options.pictures.begin(), options.pictures.end(), standardInputName) !=
        options.pictures.end()) {
        std::string why;
        Options::Held& held = options.held[standardInputName];
        if (!readStream(STDIN_FILENO, largestPipedPicture, startsAsPicture, held.bytes, why)) {
            sayOnce(std::string(program) + ": " + quotePictureName(standardInputName) + ": " + why);
            return 1;
        }
    }
    // Replacing, two pictures of one name (cat.jpg, cat.png) would leave only the later's file.
    if (options.force && options.output.empty()) {
        std::map<std::string, const std::string*> byFamily;
        for (const std::string& picture : options.pictures) {
            auto [first, fresh] = byFamily.try_emplace(
                nameFamily(outputStem(picture, options.directory), options.toGif), &picture);
            if (!fresh)
                return usageError("convert", "--force: " + quotePictureName(*first->second) +
                                                 " and " + quotePictureName(picture) +
                                                 " would replace one file; convert them apart");
        }
    }
    // A pipe or a device named is read once, as standard input is: a reader that looked at
    // its first bytes and opened it again would find them gone.
    for (const std::string& picture : options.pictures)
        if (picture != standardInputName && !options.held.count(picture) && readOnce(picture)) {
            Options::Held& held = options.held[picture];
            if (!readNamedStream(picture, largestPipedPicture, startsAsPicture, held.bytes,
                                 held.why))
                held.bytes.clear();
        }
    std::string why;
    if (!options.directory.empty() &&
        (!makeDirectories(options.directory, why) || !writeOutputsInto(options.directory, why))) {
        sayOnce(std::string(program) + ": " + why);
        return 1;
    }
    return convertAll(options, planBatch(options)) == 0 ? 0 : 1;
}
