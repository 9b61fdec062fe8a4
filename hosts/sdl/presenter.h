// Shows the machine's display in the window, through the window's own surface: the display as
// renderDisplay draws it (the same picture as a headless `shot`), scaled by nearest neighbour
// into the picture rectangle. Only what changed since the last frame is drawn and sent, so a
// waiting program costs almost nothing.
#pragma once

#include "hosts/layout.h"
#include "platform/machine/render.h"

#include <SDL.h>

#include <memory>
#include <vector>

class Presenter {
  public:
    explicit Presenter(SDL_Window* window);
    // Draws the display if it differs from what the window shows.
    void show(const Machine& machine, bool cursorOn);
    // The window's contents were lost or its size changed: the next show draws everything.
    void redrawAll() { whole = true; }

  private:
    bool sameAsShown(const Machine& machine, bool cursorOn) const;
    void remember(const Machine& machine, bool cursorOn);
    bool fitToSurface(SDL_Surface* surface);
    void drawAll(SDL_Surface* surface);
    void drawChanges(SDL_Surface* surface);
    void drawRegion(SDL_Surface* surface, int x0, int y0, int x1, int y1);

    SDL_Window* window;
    std::unique_ptr<DisplayImage> shown, next;
    // The machine state that `shown` was drawn from.
    std::unique_ptr<Video> shownVideo;
    int shownPointerX = -1, shownPointerY = -1;
    bool shownPointer = false, shownCursorOn = false;
    bool whole = true;
    int surfaceWidth = 0, surfaceHeight = 0;
    PictureRect picture;
    std::vector<int> sourceColumn; // display column for each picture column
    std::vector<uint32_t> row;
};
