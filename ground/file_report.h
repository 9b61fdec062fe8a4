// How a file's writing ended, for the program's own files and for any other writer of the same
// bytes (the library's encoder hands its text to such a writer).
#pragma once

#include <cstdint>
#include <string>

enum class FileOutcome : int16_t { done, nameTaken, failed };
struct FileReport {
    FileOutcome outcome = FileOutcome::done;
    std::string why; // for `failed`: words naming the cause, such as "the disk is full"
};
