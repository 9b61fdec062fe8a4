/*
 * Turns the command line into an Options value, or into a step that ends the run with a message.
 * parseOptions takes options from the reader one by one and checks each value as it comes; rules
 * about combinations wait until the operands are known, so the order of typing does not matter to
 * them. Refusals of its own go through usage, while mere losses in a record's text are gathered as
 * warnings for the caller to print. Sizes and record texts have parsers of their own, and the
 * tables of options, conflicts and needs are tied together by the same option ids.
 */
#include "convert/options.h"
#include "convert/view_options.h"

#include "ansiview/sauce.h"
#include "ground/command_line.h"
#include "ground/cp437.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <utility>

const char* const helpText =
    "Usage: tesseragrapher convert [OPTION]... PICTURE...\n"
    "Turn each PICTURE (a GIF, a PNG, or any picture the readers take) into an ANSI picture,\n"
    "byte for byte what the interactive program saves for the same view. A PICTURE of - is\n"
    "standard input.\n"
    "\n"
    "Each output goes beside its picture under the first free name of NAME.ANS, NAME.AN0 to\n"
    "NAME.AN9 and NAME.A10 to NAME.A99; no file is replaced unless --force is given.\n"
    "\n"
    "View:\n"
    "  -z, --zoom=N          picture pixels a cell side, 1 to 4 (default 4, the whole picture)\n"
    "  -c, --centre=X,Y      the centre of the view on the 320 x 200 screen (default 160,100),\n"
    "                        moved inside the picture as the preview moves it (--center too)\n"
    "  -l, --lines=50|25     the 80 x 50 or the 80 x 25 layout (default 50)\n"
    "\n"
    "Placement (beyond the interactive program's, which puts a small picture at the top left):\n"
    "      --fit             enlarge a picture smaller than the screen to fill it, each pixel\n"
    "                        repeated, keeping its proportions as a 4:3 monitor shows them\n"
    "      --middle          put a picture narrower than the screen in the middle of its width\n"
    "\n"
    "Output:\n"
    "  -o, --output=FILE     write the one PICTURE's output to FILE, which must not exist;\n"
    "                        - is standard output\n"
    "  -d, --directory=DIR   put the outputs in DIR (made if missing) instead of beside their\n"
    "                        pictures\n"
    "      --to-gif          write a GIF87a picture the interactive program opens (NAME.GIF,\n"
    "                        or NAME-1.GIF ... when that is taken) instead of an ANSI picture\n"
    "      --png             also write beside each ANSI picture its rendering as a VGA text\n"
    "                        screen shows it, in the PC's own font (NAME.ANS.png)\n"
    "      --sauce           end each ANSI picture with a SAUCE record: its name, date, width,\n"
    "                        lines and font, for ANSI viewers and collections\n"
    "      --title=TEXT      the record's title (default: the picture's name), 35 characters\n"
    "      --author=TEXT     the record's author, 20 characters\n"
    "      --group=TEXT      the record's group, 20 characters\n"
    "  -j, --jobs=N          convert N pictures at once (default: one per processor)\n"
    "      --memory=SIZE     the most memory a batch may take in all, shared by its jobs, such\n"
    "                        as 512M, 4G, 4GiB or 1.5G (4GB is 4000000000 bytes; default:\n"
    "                        half the machine's memory); a picture that needs more than its\n"
    "                        job's share is refused as too large\n"
    "  -f, --force           replace the output's file (NAME.ANS, NAME.GIF, the -o FILE) where\n"
    "                        it exists, whole or not at all, in place of taking the next name\n"
    "  -v, --verbose         print each file written after its picture: rose.jpg -> rose.ANS\n"
    "  -q, --quiet           no progress display for a batch\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "Exit status: 0 if every picture was converted, 1 if any could not be, 2 for a bad command\n"
    "line.\n";

namespace {

// Numbered from 256, above any character, so that these ids cannot collide with the short letters
// in the same switch and tables.
enum LongOnly { sauce = 256, toGif, png, title, author, group, memory, fit, middle };

// Both spellings of centre share the id 'c'; the one listed first is the one messages name. The
// all-null row ends the table for getopt and has no name, which nameOf checks before using a row.
constexpr option longOptions[] = {
    {"zoom", required_argument, nullptr, 'z'},
    {"centre", required_argument, nullptr, 'c'},
    {"center", required_argument, nullptr, 'c'},
    {"lines", required_argument, nullptr, 'l'},
    {"output", required_argument, nullptr, 'o'},
    {"directory", required_argument, nullptr, 'd'},
    {"sauce", no_argument, nullptr, sauce},
    {"title", required_argument, nullptr, title},
    {"author", required_argument, nullptr, author},
    {"group", required_argument, nullptr, group},
    {"to-gif", no_argument, nullptr, toGif},
    {"fit", no_argument, nullptr, fit},
    {"middle", no_argument, nullptr, middle},
    {"png", no_argument, nullptr, png},
    {"jobs", required_argument, nullptr, 'j'},
    {"force", no_argument, nullptr, 'f'}, // replace the output's file
    {"verbose", no_argument, nullptr, 'v'},
    {"quiet", no_argument, nullptr, 'q'},
    {"memory", required_argument, nullptr, memory},
    {nullptr, 0, nullptr, 0},
};

// What is wrong with a size of --memory.
enum class SizeFault { none, notASize, tooSmall, tooLarge };

// The most a budget may be: past it, the sum of the budget and what the process holds could
// overflow.
constexpr uint64_t largestSize = uint64_t(1) << 62;

// The text completes the message for a bad --memory value. Limits are shown in binary units, as
// readSize reads a bare letter: 2^62 >> 40 is 4194304, and 4194304T typed back is accepted.
std::string sizeFaultText(SizeFault fault) {
    switch (fault) {
    case SizeFault::none:
        break;
    case SizeFault::notASize:
        return "a size such as 512M, 4G, 4GiB or 1.5G";
    case SizeFault::tooSmall:
        return "too small: the least is " + std::to_string(minimumMemory >> 20) + "M";
    case SizeFault::tooLarge:
        return "too large: the most is " + std::to_string(largestSize >> 40) + "T";
    }
    return {};
}

// A size of bytes as people write it: 65536, 512M, 4G, 1.5G, 4GiB, 4GB. A unit's letter
// alone or with iB is a binary multiple, with B alone a decimal one (GNU's tools read them
// so), in either case; a space may come before the unit.
SizeFault readSize(std::string_view text, uint64_t& bytes) {
    // The text is eaten from the front: digits, a fraction, one space, the unit. `bytes` is
    // written only on success, so a refused size leaves the caller's value alone.
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    std::string_view whole = text.substr(0, digits), fraction;
    text.remove_prefix(digits);
    // A point needs digits on both sides: "1.G" fails here, and ".5G" at the check for an empty
    // whole part.
    if (!text.empty() && text.front() == '.') {
        size_t more = 1;
        while (more < text.size() && std::isdigit(static_cast<unsigned char>(text[more])))
            ++more;
        fraction = text.substr(1, more - 1);
        if (fraction.empty())
            return SizeFault::notASize;
        text.remove_prefix(more);
    }
    if (whole.empty())
        return SizeFault::notASize;
    // One space only; a second would stay in the unit and be refused.
    if (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    std::string unit;
    for (char c : text)
        unit += char(std::toupper(static_cast<unsigned char>(c)));
    constexpr std::string_view letters = "KMGT";
    uint64_t multiple = 1;
    if (!unit.empty() && unit != "B") {
        size_t power = letters.find(unit.front());
        std::string_view rest = std::string_view(unit).substr(1);
        if (power == std::string_view::npos || (!rest.empty() && rest != "B" && rest != "IB"))
            return SizeFault::notASize;
        // The letter's place counts from 0, hence <=: G is at 2 and multiplies three times, giving
        // 1024^3 for "G" or "GIB" and 1000^3 for "GB".
        for (size_t p = 0; p <= power; ++p)
            multiple *= rest == "B" ? 1000 : 1024;
    }
    // The number times the multiple, in 128 bits so that no size a person writes overflows
    // before it is found too large.
    unsigned __int128 n = 0, below = 0, scale = 1;
    for (char c : whole) {
        n = n * 10 + unsigned(c - '0');
        // Checked at each digit, so n never grows past ten times the limit however long the number
        // is, and the product with the largest multiple, 2^40, stays within 128 bits.
        if (n > largestSize)
            return SizeFault::tooLarge;
    }
    // Eighteen digits keep `below` under 10^18, so its product with the multiple fits too; digits
    // after those are ignored.
    for (char c : fraction.substr(0, 18)) {
        below = below * 10 + unsigned(c - '0');
        scale *= 10;
    }
    // Multiplied before it is divided, or the fraction would vanish. For 1.5G, n is 1, below 5 and
    // scale 10: 1073741824 + 536870912 = 1610612736. A part of a byte is dropped.
    unsigned __int128 total = n * multiple + below * multiple / scale;
    // Needed again after the unit is applied: 5000000T passes the digit loop as a plain 5000000
    // but is over 2^62 here.
    if (total > largestSize)
        return SizeFault::tooLarge;
    if (total < minimumMemory)
        return SizeFault::tooSmall;
    bytes = uint64_t(total);
    return SizeFault::none;
}

// Starts from a fresh Parsed, so the options and warnings gathered before the refusal are dropped
// and only the step reaches the caller.
Parsed usage(OptionReader& reader, std::string why) {
    Parsed p;
    p.step = reader.refuse(std::move(why));
    return p;
}

// A record's field as typed (UTF-8) in the PC's characters, as SAUCE stores its text, cut to
// the field's size; what was lost is said in `warnings`.
std::string sauceText(const char* option, std::string_view typed, size_t size,
                      std::vector<std::string>& warnings) {
    std::string text;
    bool unknown = false;
    size_t characters = 0;
    // There is no increment here: the loop relies on decodeUtf8 to move `at` on, for malformed
    // bytes as well.
    for (size_t at = 0; at < typed.size();) {
        char32_t u = 0;
        int byte = decodeUtf8(typed, at, u) != 0 ? cp437FromUnicode(u) : -1;
        ++characters;
        // Byte 26 is replaced even though the lookup found it, so it cannot occur in a returned
        // field.
        if (byte < 0 || byte == 26) {
            unknown = true;
            byte = '?';
        }
        // The loop runs on when the field is full, so that `characters` counts all that was typed.
        // With a size of 20 and 25 characters typed, 20 are kept and 25 > 20 brings the warning.
        // The count is of characters, not UTF-8 bytes, as each becomes one byte.
        if (text.size() < size)
            text += char(byte);
    }
    if (unknown)
        warnings.push_back(std::string("option '--") + option +
                           "': characters code page 437 does not have are written as ?");
    // The kept text is turned back into UTF-8, since the user reads the warning on a terminal and
    // not in the PC's characters.
    if (characters > size)
        warnings.push_back(std::string("option '--") + option + "' is cut to its field's " +
                           std::to_string(size) + " characters: '" + utf8FromCp437(text) + "'");
    return text;
}

// Options that mean nothing together.
struct Conflict {
    // Ids as in longOptions' last column; `why` ends the message. Which of the two was typed first
    // makes no difference.
    int option, with;
    const char* why;
};
constexpr Conflict conflicts[] = {
    {png, toGif, "a GIF has no rendering"},
    {sauce, toGif, "the record is for ANSI pictures"},
    {'z', toGif, "a GIF keeps the whole picture"},
    {'c', toGif, "a GIF keeps the whole picture"},
    {'l', toGif, "a GIF keeps the whole picture"},
    {fit, toGif, "a GIF keeps the picture's own size"},
    {middle, toGif, "a GIF keeps the picture's own size"},
    {'o', 'd', "one names the output file, the other where outputs go"},
};
// Options that mean something only beside another.
struct Needs {
    // `option` is refused when `needed` was not given anywhere on the line.
    int option, needed;
};
constexpr Needs needs[] = {{title, sauce}, {author, sauce}, {group, sauce}};

} // namespace

// A colon after a letter means that it takes a value. Letters, and whether they take one, must
// agree with longOptions, where the long-only options have no letter here.
const CommandOptions convertOptions{"convert", "z:c:l:o:d:j:fvq", longOptions};

Parsed parseOptions(OptionReader& reader) {
    Parsed parsed;
    Options& o = parsed.options;
    // The ids seen are kept because values cannot tell: --zoom=4 equals the default, yet still
    // conflicts with --to-gif.
    std::vector<int> given;
    auto was = [&given](int id) {
        return std::find(given.begin(), given.end(), id) != given.end();
    };
    // Gives the long name even when the short one was typed, so -z is reported as --zoom.
    auto nameOf = [](int id) {
        for (const option& l : longOptions)
            if (l.name != nullptr && l.val == id)
                return std::string("--") + l.name;
        return std::string();
    };
    for (;;) {
        OptionReader::Step step = reader.next();
        if (step == OptionReader::Step::operands)
            break;
        // Neither an option nor the end of them: parsing stops at once and the reader's step goes
        // to the caller, without the checks below.
        if (step != OptionReader::Step::option) {
            parsed.step = step;
            return parsed;
        }
        const char* value = reader.value();
        given.push_back(reader.id());
        int n = 0;
        switch (reader.id()) {
        case 'z':
        case 'c':
        case 'l':
            // An empty reason means that the value was accepted and stored in the view.
            if (std::string why = readViewOption(reader.id(), value, o.view); !why.empty())
                return usage(reader, why);
            break;
        case 'o':
            o.output = value;
            // An empty name must be refused, because an empty `output` is how the checks below and
            // convertPicture know that -o was not given.
            if (o.output.empty())
                return usage(reader,
                             "option '--output' needs a file name, or - for standard output");
            break;
        case 'd':
            o.directory = value;
            // Likewise, an empty `directory` stands for none given.
            if (o.directory.empty())
                return usage(reader, "option '--directory' needs a directory");
            break;
        case 'j':
            if (!readNumber(value, n) || n < 1 || n > 1024)
                return usage(reader, invalidArgument("--jobs", value, "a number of 1 to 1024"));
            // Given twice, the later number stands: -j 2 -j 8 leaves 8.
            o.jobs = n;
            break;
        case 'f':
            o.force = true;
            break;
        case 'v':
            o.verbose = true;
            break;
        case memory:
            if (SizeFault fault = readSize(value, o.memory); fault != SizeFault::none)
                return usage(reader, invalidArgument("--memory", value, sizeFaultText(fault)));
            break;
        case 'q':
            o.progress = false;
            break;
        case sauce:
            o.sauce = true;
            break;
        case title:
            o.title = sauceText("title", value, sauceTitleSize, parsed.warnings);
            // Kept apart from the text so that an empty --title= gives an empty title; without the
            // flag outputOf would put the picture's name there.
            o.titleGiven = true;
            break;
        case author:
            o.author = sauceText("author", value, sauceAuthorSize, parsed.warnings);
            break;
        case group:
            o.group = sauceText("group", value, sauceGroupSize, parsed.warnings);
            break;
        case toGif:
            o.toGif = true;
            break;
        case png:
            o.png = true;
            break;
        case fit:
            o.placement.fit = true;
            break;
        case middle:
            o.placement.middle = true;
            break;
        }
    }
    o.pictures = reader.operands();
    if (o.pictures.empty())
        return usage(reader, "no picture given");
    // The first row that applies is the one reported, so the table's order decides the message
    // when several conflicts are present.
    for (const Conflict& c : conflicts)
        if (was(c.option) && was(c.with))
            return usage(reader, "options '" + nameOf(c.option) + "' and '" + nameOf(c.with) +
                                     "' cannot be used together: " + c.why);
    for (const Needs& n : needs)
        if (was(n.option) && !was(n.needed))
            return usage(reader, "option '" + nameOf(n.option) +
                                     "' is a field of the record that '" + nameOf(n.needed) +
                                     "' writes: give '" + nameOf(n.needed) + "' too");
    // Comes before the check of --output, so that "-o FILE - -" is told about standard input and
    // not about the number of pictures.
    if (std::count(o.pictures.begin(), o.pictures.end(), "-") > 1)
        return usage(reader, "standard input (-) can be read once only");
    // With more pictures, every output would be aimed at the same file.
    if (!o.output.empty() && o.pictures.size() > 1)
        return usage(reader, "option '--output' takes the output of one picture, and " +
                                 std::to_string(o.pictures.size()) + " are given");
    if (o.png && o.output == "-")
        return usage(reader,
                     "option '--png' writes a file beside the output, which '-o -' does not have");
    // --directory does not help here: it gives a place but no name, so "-d DIR -" is refused as
    // well.
    if (o.output.empty() && std::count(o.pictures.begin(), o.pictures.end(), "-") > 0)
        return usage(reader, "a picture from standard input (-) has no name to write beside: give "
                             "'--output=FILE', or '-o -' for standard output");
    return parsed;
}
