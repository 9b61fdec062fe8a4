#include "ansiview/sauce.h"

#include <ctime>

namespace {

constexpr char endOfFile = 26;
constexpr size_t fontNameSize = 22;
constexpr uint8_t ansiFile = 1;
// Letter spacing of 8 pixels: the file is drawn in the 8-pixel-wide VGA fonts.
constexpr uint8_t eightPixelLetters = 0x02;

void field(std::string& record, const std::string& text, size_t size, char pad) {
    std::string cut = text.substr(0, size);
    record += cut;
    record.append(size - cut.size(), pad);
}

void littleEndian(std::string& record, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        record += char(value >> (8 * i) & 0xFF);
}

constexpr std::string_view recordId = "SAUCE00";
constexpr std::string_view commentId = "COMNT";
constexpr size_t commentLineSize = 64;
// The data type of character pictures, and its file types whose first two numbers are the
// width and the line count.
constexpr uint8_t characterData = 1;
constexpr int lastCharacterFileType = 2; // 0 ASCII, 1 ANSI, 2 ANSI animation
// A width beyond this is taken for a damaged record.
constexpr int widestPicture = 1000;

int number16(std::string_view record, size_t at) {
    return uint8_t(record[at]) | uint8_t(record[at + 1]) << 8;
}

// A fixed-size field's text, without the blanks or NULs that pad it.
std::string fieldText(std::string_view record, size_t at, size_t size) {
    std::string_view text = record.substr(at, size);
    size_t end = text.find_last_not_of(std::string_view(" \0", 2));
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

} // namespace

std::string withSauce(const std::string& ansi, const SauceFields& fields) {
    std::string record(recordId);
    field(record, fields.title, sauceTitleSize, ' ');
    field(record, fields.author, sauceAuthorSize, ' ');
    field(record, fields.group, sauceGroupSize, ' ');
    field(record, fields.date, 8, ' ');
    littleEndian(record, uint32_t(ansi.size()), 4);
    record += char(characterData);
    record += char(ansiFile);
    littleEndian(record, 80, 2); // columns: the 80 of the text screen, of which lines fill 79
    littleEndian(record, uint32_t(fields.lines), 2);
    littleEndian(record, 0, 4); // TInfo3 and TInfo4 are not used for ANSI
    record += char(0);          // no comment block
    record += char(eightPixelLetters);
    field(record, fields.lines == 25 ? "IBM VGA" : "IBM VGA50", fontNameSize, '\0');
    return ansi + endOfFile + record;
}

std::string sauceDateToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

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
    sauce.title = fieldText(record, 7, sauceTitleSize);
    sauce.author = fieldText(record, 42, sauceAuthorSize);
    sauce.group = fieldText(record, 62, sauceGroupSize);
    int dataType = uint8_t(record[94]), fileType = uint8_t(record[95]);
    if (dataType == characterData && fileType <= lastCharacterFileType) {
        sauce.width = number16(record, 96);
        sauce.lines = number16(record, 98);
        if (sauce.width > widestPicture)
            sauce.width = 0;
    }
    sauce.iceColours = (uint8_t(record[105]) & 1) != 0;
    sauce.font = fieldText(record, 106, fontNameSize);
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
