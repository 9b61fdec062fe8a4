// The screenshot key: the display as a person sees it, as a PNG in the current directory
// (where the pictures are), under the first name SHOT0001.PNG, SHOT0002.PNG, ... that no file
// has in any case of its letters. An existing file is never replaced.
#pragma once

#include "ground/safe_file.h"
#include "platform/machine/machine.h"

#include <string>

Written saveScreenshot(const Machine& machine);
