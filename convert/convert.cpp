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

} // namespace

Written convertPicture(const std::string& picture, const Options& options) {
    std::string bytes, why;
    if (!outputOf(picture, options, bytes, why))
        return {false, {}, why};
    Written p;
    std::string output = options.output;
    // --force takes the first name of the sequence, replaced: a rerun gives the same files.
    if (options.force && output.empty())
        output = outputStem(picture, options.directory) + (options.toGif ? ".GIF" : ".ANS");
    if (output == "-") {
        p = publishToStandardOutput(bytes);
    } else if (!output.empty()) {
        // A name of another case counts as taken, as for the names written beside pictures:
        // on a file system that ignores case it is the same file, and elsewhere the two would
        // be one file to DOS and to whoever copies them to such a file system.
        std::string existing = nameInAnyCase(output);
        bool taken = !existing.empty();
        if (options.force && (!taken || existing == baseNameOf(output))) {
            p = publishReplacing(output, bytes);
            taken = false;
        } else if (!taken) {
            p = publishExclusive(output, bytes, taken);
        }
        struct stat exact;
        if (taken && (existing.empty() || existing == baseNameOf(output) ||
                      ::lstat(output.c_str(), &exact) == 0))
            p = {false, {}, quoteName(output) + " exists; it is left as it is"};
        else if (taken)
            p = {false,
                 {},
                 quoteName(output) + " differs only in case from " + quoteName(existing) +
                     ", which exists; it is left as it is"};
    } else if (options.toGif) {
        p = publishGifBeside(outputStem(picture, options.directory), bytes);
    } else {
        p = publishBeside(outputStem(picture, options.directory), bytes);
    }
    if (p.ok && options.png) {
        std::string png = p.name + ".png";
        PictureRenderOptions render;
        render.replace = options.force;
        if (!renderAnsiToPng(bytes, render, png, why))
            return {false, p.name, quoteName(png) + ": " + why};
    }
    return {p.ok, p.name, p.why};
}
