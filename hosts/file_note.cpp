#include "hosts/file_note.h"

#include "ansiview/file.h"
#include "ansiview/picture.h"

std::string writtenFileNote(const WrittenFile& file) {
    std::string note = "saved " + file.dosName;
    std::string bytes, why;
    if (!readWholeFile(file.hostPath, bytes, why))
        return note;
    AnsiPicture picture = readAnsiPicture(bytes);
    if (picture.rows > 0)
        note += ", " + std::to_string(picture.usedColumns) + " x " + std::to_string(picture.rows);
    return note;
}
