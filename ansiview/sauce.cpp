#include "ansiview/sauce.h"

#include <cstdint>

namespace {

constexpr std::string_view recordId = "SAUCE00";
constexpr std::string_view commentId = "COMNT";
constexpr size_t commentLineSize = 64;
constexpr char endOfFile = 26;
// The data type of character pictures, and its file types whose first two numbers are the
// width and the line count.
constexpr int characterData = 1;
constexpr int lastCharacterFileType = 2; // 0 ASCII, 1 ANSI, 2 ANSI animation
// A width beyond this is taken for a damaged record.
constexpr int widestPicture = 1000;

int number16(std::string_view record, size_t at) {
    return uint8_t(record[at]) | uint8_t(record[at + 1]) << 8;
}

// A fixed-size field, padded with blanks or NULs.
std::string field(std::string_view record, size_t at, size_t size) {
    std::string_view text = record.substr(at, size);
    size_t end = text.find_last_not_of(std::string_view(" \0", 2));
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

} // namespace

Sauce readSauce(std::string_view file) {
    Sauce sauce;
    sauce.pictureEnd = file.size();
    if (file.size() < sauceRecordSize)
        return sauce;
    size_t start = file.size() - sauceRecordSize;
    std::string_view record = file.substr(start);
    if (record.substr(0, recordId.size()) != recordId)
        return sauce;
    sauce.present = true;
    sauce.title = field(record, 7, 35);
    sauce.author = field(record, 42, 20);
    sauce.group = field(record, 62, 20);
    int dataType = uint8_t(record[94]), fileType = uint8_t(record[95]);
    if (dataType == characterData && fileType <= lastCharacterFileType) {
        sauce.width = number16(record, 96);
        sauce.lines = number16(record, 98);
        if (sauce.width > widestPicture)
            sauce.width = 0;
    }
    sauce.iceColours = (uint8_t(record[105]) & 1) != 0;
    sauce.font = field(record, 106, 22);
    // The comment block counts only where its header stands where the count puts it.
    size_t comments = uint8_t(record[104]);
    size_t commentsSize = commentId.size() + comments * commentLineSize;
    if (comments > 0 && commentsSize <= start &&
        file.substr(start - commentsSize, commentId.size()) == commentId)
        start -= commentsSize;
    if (start > 0 && file[start - 1] == endOfFile)
        --start;
    sauce.pictureEnd = start;
    return sauce;
}
