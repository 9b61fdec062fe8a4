// The ANSI picture of the current view, and putting an output file in place: complete or not at
// all, never over a file that exists.
#pragma once

#include "ground/safe_file.h"

#include <string>

// Creates `name` with `bytes` as its whole content, only if no file has that name: the bytes go
// to a hidden file beside it that then takes the name (ground/safe_file.h), so that the name
// shows the complete file or nothing. `taken` is set when the name was in use. With
// `rendering`, the bytes are an ANSI picture and its rendering goes beside it as name + ".png":
// both files appear, or neither.
Written publishExclusive(const std::string& name, const std::string& bytes, bool& taken,
                         bool rendering = false);

// The same, replacing a file of that name (and its rendering's), but no directory, where there
// is one.
Written publishReplacing(const std::string& name, const std::string& bytes, bool rendering = false);

// Under stem + the first free ending of the interactive save's sequence (.ANS, .AN0 ... .A99),
// a name counting as taken in any case of its letters; with `rendering`, as publishExclusive,
// a name whose rendering's name is taken counting as taken too.
Written publishBeside(const std::string& stem, const std::string& bytes, bool rendering = false);

// Under stem + ".GIF", or the first free of stem + "-1.GIF" to stem + "-99.GIF", a name
// counting as taken in any case of its letters.
Written publishGifBeside(const std::string& stem, const std::string& bytes);

// All of `bytes` to standard output.
Written publishToStandardOutput(const std::string& bytes);

// The output's name without its ending, for a picture: the picture's path without its
// extension, in `directory` when that is not empty.
std::string outputStem(const std::string& picture, const std::string& directory);

// The name of the entry that `name` names in its directory in some case of its letters ("cat.ans"
// for CAT.ANS), or empty when there is none.
std::string nameInAnyCase(const std::string& name);

// The names that outputs of `stem` may take (publishBeside's, or publishGifBeside's when
// `gif`) can be taken by another stem's outputs only if the two give the same key: pictures of
// one key must be published in turn for their names to follow their order. The key is the
// stem's directory as the file system knows it and its last part in capitals, for a GIF
// without an ending -1 to -99.
std::string nameFamily(const std::string& stem, bool gif);

// From now on the outputs named in `folder` (the folder of -d, as outputStem names it) are
// written into that folder as it is open now: a folder renamed away, or replaced by a link,
// while a batch runs is not followed. False with the reason when it cannot be opened.
bool writeOutputsInto(const std::string& folder, std::string& why);

// Creates the directory and any parents it lacks, as mkdir -p; false with the reason when
// `path` cannot be made a directory.
bool makeDirectories(const std::string& path, std::string& why);

// From now on, the signals that end the program (SIGINT, SIGTERM, SIGHUP, SIGPIPE) are held
// from the moment an output takes its name until releaseSignalsAfterPublishing: a process that
// tells another of each file it writes then tells of every one before a signal ends it.
void holdSignalsAfterPublishing();
void releaseSignalsAfterPublishing();
