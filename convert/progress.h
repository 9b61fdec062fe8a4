// What a batch tells while it runs: on a terminal, a line that counts the pictures converted,
// kept below the messages (each written whole, by sayOnce: ground/safe_file.h).
#pragma once

#include <cstddef>
#include <string>

class Progress {
  public:
    // Shown when wanted, on a terminal, for a batch of more than a few pictures.
    Progress(size_t total, bool wanted);
    // A message of its own line, above the progress line.
    void say(const std::string& line);
    // Lines on standard output, above the progress line where both go to the terminal.
    void print(const std::string& lines);
    void step();
    // The last count stays on its line.
    void finish();

  private:
    void draw();
    void clear();
    size_t total, done = 0;
    bool shown, drawn = false;
};
