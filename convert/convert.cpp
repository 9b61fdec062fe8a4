#include "convert/convert.h"

#include "ansiview/render.h"
#include "convert/gif_form.h"
#include "convert/load.h"
#include "convert/output.h"
#include "convert/rows.h"
#include "convert/sauce.h"
#include "ground/quote.h"
#include "ground/safe_file.h"
#include "pictures/to_gif.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// What a picture is, by its first bytes.
enum class Format { unreadable, gif, other };

Format formatOf(const std::string& picture, std::string& why) {
    struct stat st;
    if (::stat(picture.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return Format::unreadable;
    }
    if (S_ISDIR(st.st_mode)) {
        why = std::strerror(EISDIR);
        return Format::unreadable;
    }
    std::FILE* file = std::fopen(picture.c_str(), "rb");
    if (file == nullptr) {
        why = std::strerror(errno);
        return Format::unreadable;
    }
    uint8_t start[16] = {};
    size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    return looksLikeGif(start, got) ? Format::gif : Format::other;
}

LoadReport loadPicture(const std::string& picture, Conversion& conversion,
                       const Placement& placement) {
    std::string why;
    switch (formatOf(picture, why)) {
    case Format::unreadable:
        return {false, why};
    case Format::gif:
        return loadGif(picture, conversion, placement);
    case Format::other:
        break;
    }
    return loadRows(picture, conversion, placement);
}

} // namespace

bool ansiPictureOf(const std::string& picture, const View& view, std::string& bytes,
                   std::string& why, const Placement& placement) {
    std::unique_ptr<Conversion> conversion = Conversion::make();
    LoadReport load = loadPicture(picture, *conversion, placement);
    if (!load.ok) {
        why = load.why;
        return false;
    }
    FileReport report = encodePictureBytes(conversion->picture, windowOf(view), bytes);
    why = report.why;
    return report.outcome == FileOutcome::done;
}

namespace {

// The bytes of the output that the options ask for.
bool outputOf(const std::string& picture, const Options& options, std::string& bytes,
              std::string& why) {
    if (options.toGif) {
        std::vector<uint8_t> gif;
        pictures::Fault fault = pictures::makeInteractiveGif(options.pathOf(picture).c_str(), gif);
        if (fault != pictures::Fault::none) {
            why = asReason(pictures::faultText(fault));
            return false;
        }
        bytes.assign(gif.begin(), gif.end());
        return true;
    }
    if (!ansiPictureOf(options.pathOf(picture), options.view, bytes, why, options.placement))
        return false;
    if (options.sauce) {
        std::string title = options.title;
        // By default the picture's name, as it is (standard input has none).
        if (!options.titleGiven && picture != "-") {
            std::string stem = outputStem(picture, "");
            size_t slash = stem.rfind('/');
            title = slash == std::string::npos ? stem : stem.substr(slash + 1);
        }
        bytes = withSauce(
            bytes, {title, options.author, options.group, options.view.lines, sauceDateToday()});
    }
    return true;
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
