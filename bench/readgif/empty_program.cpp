// The floor for the program's memory: a C++ program that loads the C++ library, with its
// standard streams, and does nothing.
#include <iostream>

int main() {
    return 0;
}
