#include "ansi/encoder.h"

// Until the ANSI writer is written, F4 does nothing.
void saveAnsiPicture() {}

int16_t attributeToAnsi(int16_t attribute) { return attribute; }
