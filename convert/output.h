// The ANSI picture of the current view, and putting an output file in place: complete or not at
// all, never over a file that exists.
#pragma once

#include <string>

namespace convert {

struct Published {
    bool ok = true;
    std::string name;   // the file written
    std::string reason; // why nothing was written
};

// Creates `name` with `bytes` as its whole content, only if no file has that name: the bytes go
// to a hidden file beside it that is then linked under the name, so that the name shows the
// complete file or nothing. `taken` is set when the name was in use.
Published publishExclusive(const std::string& name, const std::string& bytes, bool& taken);

// Under stem + the first free ending of the interactive save's sequence (.ANS, .AN0 ... .A99),
// a name counting as taken in any case of its letters.
Published publishBeside(const std::string& stem, const std::string& bytes);

// Under stem + ".GIF", or the first free of stem + "-1.GIF" to stem + "-99.GIF", a name
// counting as taken in any case of its letters.
Published publishGifBeside(const std::string& stem, const std::string& bytes);

// All of `bytes` to standard output.
Published publishToStandardOutput(const std::string& bytes);

// The output's name without its ending, for a picture: the picture's path without its
// extension, in `directory` when that is not empty.
std::string outputStem(const std::string& picture, const std::string& directory);

// The name of the entry that `name` names in its directory in some case of its letters ("cat.ans"
// for CAT.ANS), or empty when there is none.
std::string nameInAnyCase(const std::string& name);

// A hidden file being written is removed if a signal ends the process.
void removePartialOutputOnSignals();

} // namespace convert
