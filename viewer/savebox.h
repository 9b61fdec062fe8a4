// What the screen shows while a save runs, and when it could not be made.
#pragma once

#include <string>

// What the wait box says while a save runs.
inline constexpr const char* savingActivity = "    SAVING    ";

// A box over the middle of the preview saying that nothing was saved and why, shown until a
// key is pressed; the key is taken and does nothing else.
void showSaveFailure(const std::string& why);
