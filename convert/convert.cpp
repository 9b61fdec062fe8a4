#include "convert/convert.h"

#include "ansiview/render.h"
#include "ansiview/sauce.h"
#include "convert/output.h"
#include "convert/view_options.h"
#include "ground/quote.h"
#include "ground/safe_file.h"
#include "library/face.h"
#include "library/load.h"
#include "pictures/to_gif.h"

#include <memory>
#include <sys/stat.h>

namespace {

// The ANSI picture of the file `picture`, or of `held` when it is given.
bool ansiPictureFrom(const std::string& picture, const std::string* held, const View& view,
                     std::string& bytes, std::string& why, const Placement& placement,
                     const SauceFields* sauce) {
    FaceContext context = faceContextFor(view, placement, why);
    if (context == nullptr)
        return false;
    tg_context* ctx = context.get();
    if (sauce != nullptr)
        tg_set_sauce(ctx, sauce->title.c_str(), sauce->author.c_str(), sauce->group.c_str(),
                     nullptr);
    int converted = held != nullptr ? tg_convert_memory(ctx, held->data(), held->size())
                                    : tg_convert_file(ctx, picture.c_str());
    if (converted != TG_OK) {
        why = tg_error(ctx);
        return false;
    }
    bytes = takeAns(ctx);
    return true;
}

} // namespace

bool ansiPictureOf(const std::string& picture, const View& view, std::string& bytes,
                   std::string& why, const Placement& placement, const SauceFields* sauce) {
    return ansiPictureFrom(picture, nullptr, view, bytes, why, placement, sauce);
}

namespace {

// The bytes of the output that the options ask for.
bool outputOf(const std::string& picture, const Options& options, std::string& bytes,
              std::string& why) {
    if (options.toGif) {
        std::vector<uint8_t> gif;
        const std::string* held = options.bytesOf(picture);
        pictures::Fault fault =
            held != nullptr ? pictures::makeInteractiveGifMemory(
                                  reinterpret_cast<const uint8_t*>(held->data()), held->size(), gif)
                            : pictures::makeInteractiveGif(picture.c_str(), gif);
        if (fault != pictures::Fault::none) {
            why = asReason(pictures::faultText(fault));
            return false;
        }
        bytes.assign(gif.begin(), gif.end());
        return true;
    }
    SauceFields sauce;
    if (options.sauce) {
        sauce = {options.title, options.author, options.group, options.view.lines, {}};
        // By default the picture's name, as it is (standard input has none).
        if (!options.titleGiven && picture != "-") {
            std::string stem = outputStem(picture, "");
            size_t slash = stem.rfind('/');
            sauce.title = slash == std::string::npos ? stem : stem.substr(slash + 1);
        }
    }
    return ansiPictureFrom(picture, options.bytesOf(picture), options.view, bytes, why,
                           options.placement, options.sauce ? &sauce : nullptr);
}

// Why -o's file is refused, its name taken by `existing` (empty when it is not known which).
// A name of another case counts as taken, as for the names written beside pictures: on a file
// system that ignores case it is the same file, and elsewhere the two would be one file to DOS
// and to whoever copies them to such a file system.
Written outputTaken(const std::string& output, const std::string& existing) {
    struct stat exact;
    if (existing.empty() || existing == baseNameOf(output) || ::lstat(output.c_str(), &exact) == 0)
        return {false, {}, quoteName(output) + " exists; it is left as it is"};
    return {false,
            {},
            quoteName(output) + " differs only in case from " + quoteName(existing) +
                ", which exists; it is left as it is"};
}

} // namespace

Written convertPicture(const std::string& picture, const Options& options) {
    if (auto held = options.held.find(picture);
        held != options.held.end() && !held->second.why.empty())
        return {false, {}, held->second.why};
    bool named = !options.output.empty() && options.output != "-";
    std::string bytes, why;
    // The output's first name (and its rendering's) must fit the file system before the
    // picture is read; a GIF's later names are those that fit. --force replaces the file of
    // that name: a rerun gives the same files.
    std::string first = named           ? options.output
                        : options.toGif ? outputStem(picture, options.directory) + ".GIF"
                                        : outputStem(picture, options.directory) + ".ANS";
    bool replace = options.force && options.output != "-";
    // An output that exists is refused before the picture is read, which may take long; one
    // to replace only where its name differs in case.
    if (std::string existing = named || replace ? nameInAnyCase(first) : "";
        !existing.empty() && !(replace && existing == baseNameOf(first)))
        return outputTaken(first, existing);
    if (options.output != "-" && !nameFits(first + (options.png ? ".png" : ""), why))
        return {false, {}, why};
    if (!outputOf(picture, options, bytes, why))
        return {false, {}, why};
    Written p;
    if (options.output == "-") {
        p = publishToStandardOutput(bytes);
    } else if (replace) {
        p = publishReplacing(first, bytes, options.png);
    } else if (named) {
        bool taken = false;
        p = publishExclusive(options.output, bytes, taken, options.png);
        if (std::string existing = taken ? nameInAnyCase(options.output) : ""; !existing.empty())
            p = outputTaken(options.output, existing);
    } else if (options.toGif) {
        p = publishGifBeside(outputStem(picture, options.directory), bytes);
    } else {
        p = publishBeside(outputStem(picture, options.directory), bytes, options.png);
    }
    return p;
}
