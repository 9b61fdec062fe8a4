// The block preview: the picture drawn as 80 x 50 (or 80 x 25) blocks sampled at one of four
// zoom levels, as the saved ANSI picture will show it.
#pragma once

#include "library/view.h"

#include <cstdint>

// left, right, top and bottom of ViewState from its zoom and centre.
void computeViewBounds();
// The colour index of the picture pixel that cell (col, row) shows under ViewState.
int16_t cellPixel(int16_t col, int16_t row);
// Moves the centre so that the window lies inside the picture, as every redraw does.
void clampViewCentre();
void drawCells(int16_t firstCol, int16_t lastCol, int16_t firstRow, int16_t lastRow);
void redrawPreview();
void cycleZoom();
void toggleRowStep();
