#include "hosts/file_note.h"

#include "ansiview/file.h"
#include "ansiview/picture.h"
#include "ground/quote.h"

std::string refusedPictureNote(const std::string& hostPath) {
    // The program resolves names from its current directory, which is the user's.
    std::string path = hostPath.starts_with("./") ? hostPath.substr(2) : hostPath;
    std::string name = quoteName(path);
    // The GIF made beside it cannot take its name (NAME-1.GIF does): -v says which it took.
    return name +
           " is not a GIF the program opens; to make one: tesseragrapher convert --to-gif -v " +
           name;
}

std::string writtenFileNote(const WrittenFile& file) {
    // Quoted: the name is what was typed at the prompt, and goes to a title bar, a terminal's
    // line and standard error.
    std::string note = "saved " + quoteName(file.dosName);
    std::string bytes, why;
    if (!readWholeFile(file.hostPath, bytes, why))
        return note;
    AnsiPicture picture = readAnsiPicture(bytes);
    if (picture.rows > 0)
        note += ", " + std::to_string(picture.usedColumns) + " x " + std::to_string(picture.rows);
    return note;
}
