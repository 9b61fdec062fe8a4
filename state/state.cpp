/*
 * Defines the tables and variables that the stages share and sets them to their starting values in
 * one call, so that a repeated call wipes what an earlier run left.
 */
#include "state/state.h"

std::array<Colour, 256> GifPalette;
std::array<int16_t, 256> ColourMatch;
std::array<Colour, 16> BasePalette;
std::array<ShadeCandidate, candidateSlots> CandidateTable;
ScreenBuffer PictureCapture;
ScreenBuffer ScratchBuffer;

std::string pictureName;
std::string pictureSpec;
int16_t paletteLastIndex;
int16_t brightestIndex;
int16_t darkestIndex;
int16_t candidateCount;

int16_t PaletteMode;
PointerPosition PointerPos;
PreviewWindow ViewState;

int16_t mousePresent;
bool mouseProbed;

void createTables() {
    GifPalette = {};
    ColourMatch = {};
    BasePalette = {};
    CandidateTable = {};
    PictureCapture = {};
    ScratchBuffer[0] = ScratchBuffer[1] = 0;
    pictureName.clear();
    // The reserved 255 characters and the four of ".GIF" make up the 259 reserved for pictureSpec
    // below.
    pictureName.reserve(255);
    pictureSpec.clear();
    pictureSpec.reserve(259);
    paletteLastIndex = 0;
    brightestIndex = 0;
    darkestIndex = 0;
    candidateCount = 0;
    PaletteMode = noPaletteYet;
    PointerPos = {};
    ViewState = {};
    mousePresent = noMouse;
    mouseProbed = false;
}
