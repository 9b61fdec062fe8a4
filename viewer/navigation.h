// Opening the preview at the overview's pointer, its loop of keys and mouse, and scrolling.
#pragma once

#include "screens/stage.h"

#include <cstdint>

enum class ScrollDirection : int16_t { up, down, left, right };

Stage openPreview();
Stage runPreview();
void scrollPreview(ScrollDirection direction);
