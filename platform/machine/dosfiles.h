// DOS file services on the host's file system: case-blind names, both slashes, the directory
// search with * and ?, and the numbered file channels.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether a file name matches a DOS pattern: name and extension (split at the last dot) are
// matched separately; * matches the rest of its part, ? one character or the end of the part.
bool dosNameMatches(std::string_view pattern, std::string_view name);

struct ResolvedPath {
    bool ok = false;
    std::string hostPath;       // the host path (existing components in their real spelling)
    std::string finalComponent; // the last component as given
    std::string finalEntry;     // its entry in the directory in any case; empty: none
    std::string directory;      // host path of the directory holding it
};

// Turns a DOS name into a host path. Fails for characters names cannot hold, a second dot in
// one name part, wildcards before the last part, a drive other than C:, or a missing directory.
// With wildcards allowed the last part is a pattern for a search of the directory, which is
// not looked up: its entry stays empty and the host path ends in the pattern.
ResolvedPath resolveDosPath(std::string_view dosName, bool allowWildcards);

// An output file the program finished: closed with every byte written.
struct WrittenFile {
    std::string dosName;  // as the program named it
    std::string hostPath; // where it is
    int64_t bytes = 0;
};

class DosFiles {
  public:
    FileSearch findFirst(std::string_view pattern);
    std::string findNext();

    void open(std::string_view name, int16_t channel);
    void readAt(int16_t channel, int32_t position, int16_t count, uint8_t* into);
    void read(int16_t channel, int16_t count, uint8_t* into);
    FileReport create(std::string_view name, int16_t channel);
    FileReport write(int16_t channel, std::string_view text, bool lineEnd);
    FileReport close(int16_t channel);
    void discard(int16_t channel);
    void closeAll();
    bool isOpen(int16_t channel) const;
    // Where the file open on a channel is, or empty when none is open there.
    std::string hostPathOf(int16_t channel) const;
    // The output file that the last close finished, once; nothing when that close did not
    // finish one.
    std::optional<WrittenFile> takeWritten();

    // A read channel reads its file a block at a time, so that a program reading a header a
    // few bytes a call makes one system call a block. A read that reaches beyond what the
    // block holds (past the file's end among them) reads the file again from its position,
    // so a file that grows while it is open is seen to grow; bytes another program changes
    // inside a block already read are seen from the next open.
    static constexpr int32_t readBlockSize = 4096;

  private:
    struct Channel {
        int fd = -1;
        bool forOutput = false;
        int64_t position = 0;   // next byte to read, 0-based
        int64_t blockStart = 0; // where in the file the channel's block begins
        int32_t blockBytes = 0; // how many bytes of the file it holds
        std::string hostPath;
        std::string dosName;
        int64_t written = 0;
        std::string pending;    // output not yet written
        FileReport writeReport; // done, or the first write failure, reported again at close
    };
    Channel& channelFor(int16_t channel);
    FileReport flush(Channel& c);
    void fillBlock(int16_t channel, int64_t from);
    std::array<Channel, 16> channels{};
    // Each channel's block, apart from its state so that a channel's reset leaves the bytes
    // (and their pages) alone; only the first blockBytes of a block mean anything.
    std::array<std::array<uint8_t, readBlockSize>, 16> blocks;
    std::optional<WrittenFile> finished;
    std::vector<std::string> matches;
    size_t nextMatch = 0;
};
