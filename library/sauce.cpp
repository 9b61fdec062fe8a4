#include "library/sauce.h"

#include <ctime>

namespace {

constexpr char endOfFile = 26;
constexpr size_t fontNameSize = 22;
constexpr uint8_t characterData = 1, ansiFile = 1;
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

} // namespace

std::string withSauce(const std::string& ansi, const SauceFields& fields) {
    std::string record = "SAUCE00";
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
