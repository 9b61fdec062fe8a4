// tesseragrapher-terminal: the program on the emulated PC, shown in the terminal it was
// started in. The current directory is the DOS current directory.
#include "platform/hosts/terminal/terminal.h"

#include <cstdio>

int main() {
    std::string why;
    if (!terminalUsable(why)) {
        std::fprintf(stderr, "tesseragrapher-terminal: %s\n", why.c_str());
        return 2;
    }
    return runTerminalHost();
}
