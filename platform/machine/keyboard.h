// The keyboard buffer, filled by the host in the order keys are typed, and the line input of
// the prompt with its name rules.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Keyboard {
  public:
    // Queues one key; a full buffer drops the newest key, as the BIOS does (it has room for
    // far more keys than anyone can type while the program is busy).
    void push(KeyPress key);
    KeyPress take();
    bool empty() const { return head == tail; }
    void clear() { head = tail = 0; }

  private:
    std::array<KeyPress, 1024> ring{};
    size_t head = 0, tail = 0;
};

// The name a line of input gives: leading blanks skipped; a double-quoted name runs to the next
// quote (or the end), an unquoted one to the first comma (or the end) less its trailing blanks.
// Returns false when anything but blanks follows the name: the line must be typed again.
bool takeNameFromLine(std::string_view line, std::string& name);

class Video;
// The line editor of readLine, at the cursor of `video`: "? ", then keys until Enter gives a
// line that holds one name (see readLine in platform/platform.h).
std::string editLine(Video& video);
