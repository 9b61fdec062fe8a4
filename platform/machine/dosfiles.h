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

// The entry of a host directory that has this name in any case of its letters (the exact
// spelling first), or empty when there is none.
std::string entryInAnyCase(const std::string& directory, std::string_view name);

struct ResolvedPath {
    bool ok = false;
    std::string hostPath;       // the host path (existing components in their real spelling)
    std::string finalComponent; // the last component as given
    std::string directory;      // host path of the directory holding it
};

// Turns a DOS name into a host path. Fails for characters names cannot hold, a second dot in
// one name part, wildcards before the last part, a drive other than C:, or a missing directory.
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
    // The output file that the last close finished, once; nothing when that close did not
    // finish one.
    std::optional<WrittenFile> takeWritten();

  private:
    struct Channel {
        int fd = -1;
        bool forOutput = false;
        int64_t position = 0; // next byte to read, 0-based
        std::string hostPath;
        std::string dosName;
        int64_t written = 0;
        std::string pending; // output not yet written
        FileReport error;    // the first write failure, reported again at close
    };
    Channel& channelFor(int16_t channel);
    FileReport flush(Channel& c);
    std::array<Channel, 16> channels{};
    std::optional<WrittenFile> finished;
    std::vector<std::string> matches;
    size_t nextMatch = 0;
};
