/*
 * Draws the machine's display into an SDL window and avoids work when little has changed. show
 * compares the machine with the remembered state, renders into `next`, then draws either the whole
 * window or the box where `next` differs from `shown`, and swaps the two images. The scaling
 * tables depend on the surface's size, so fitToSurface must run before any drawing.
 */
#include "hosts/sdl/presenter.h"

#include <cstring>

Presenter::Presenter(SDL_Window* w)
    : window(w), shown(std::make_unique<DisplayImage>()), next(std::make_unique<DisplayImage>()),
      shownVideo(std::make_unique<Video>()) {}

// Compares only what the mode shows, so a frame with nothing new costs a few microseconds.
bool Presenter::sameAsShown(const Machine& m, bool cursorOn) const {
    const Video& v = m.video;
    const Video& s = *shownVideo;
    if (v.mode != s.mode || cursorOn != shownCursorOn)
        return false;
    // The pointer counts only in the graphics modes, so moving the mouse over a text screen causes
    // no redraw.
    bool pointer = m.mouse.pointerVisible() && v.mode != VideoMode::text80x25;
    if (pointer != shownPointer ||
        (pointer && (m.mouse.x != shownPointerX || m.mouse.y != shownPointerY)))
        return false;
    switch (v.mode) {
    case VideoMode::text80x25:
        return v.cursorRow == s.cursorRow && v.cursorColumn == s.cursorColumn &&
               v.cursorVisible == s.cursorVisible &&
               std::memcmp(v.text.data(), s.text.data(), sizeof v.text) == 0;
    case VideoMode::colour320x200:
        // Only the bytes this mode displays are compared, and the palette too, since a palette
        // change alters the picture without touching the frame.
        return v.dac == s.dac &&
               std::memcmp(v.frame.data(), s.frame.data(), frameWidth * frameHeight) == 0;
    case VideoMode::mono640x200:
        return v.frame == s.frame;
    }
    // A mode not handled above counts as changed, so it is drawn.
    return false;
}

void Presenter::remember(const Machine& m, bool cursorOn) {
    *shownVideo = m.video;
    shownCursorOn = cursorOn;
    // This must be the same rule as in sameAsShown; otherwise an unchanged screen could look
    // changed, or the reverse.
    shownPointer = m.mouse.pointerVisible() && m.video.mode != VideoMode::text80x25;
    shownPointerX = m.mouse.x;
    shownPointerY = m.mouse.y;
}

void Presenter::show(const Machine& m, bool cursorOn) {
    // The blink only matters while a text cursor is shown.
    if (m.video.mode != VideoMode::text80x25 || !m.video.cursorVisible)
        cursorOn = true;
    // `whole` forces a full redraw even when the machine's state is unchanged.
    if (!whole && sameAsShown(m, cursorOn))
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // Nothing has been remembered yet, so the next call still finds the change and draws it.
    if (!surface)
        return; // a window being resized can be without one for a moment
    renderDisplay(m, *next, RenderOptions{cursorOn, true});
    remember(m, cursorOn);
    // fitToSurface stands first so that it runs even when `whole` is set; the other order would
    // skip it and draw with tables for the old size.
    if (fitToSurface(surface) || whole)
        drawAll(surface);
    else
        drawChanges(surface);
    whole = false;
    // Swapped only after drawing, because drawChanges needs the previous image in `shown`.
    std::swap(shown, next);
}

// Returns true when the size changed, which makes the caller redraw everything, as the picture may
// have moved or been rescaled.
bool Presenter::fitToSurface(SDL_Surface* surface) {
    if (surface->w == surfaceWidth && surface->h == surfaceHeight)
        return false;
    surfaceWidth = surface->w;
    surfaceHeight = surface->h;
    picture = pictureRect(surfaceWidth, surfaceHeight);
    // The source column for a picture column is worked out once per size, not for each pixel
    // drawn.
    sourceColumn.resize(picture.w);
    for (int x = 0; x < picture.w; ++x)
        sourceColumn[x] = sourceAt(x, picture.w, displayWidth);
    row.resize(picture.w);
    return true;
}

void Presenter::drawAll(SDL_Surface* surface) {
    // Blackens the borders around the picture too, which drawRegion does not touch.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    drawRegion(surface, 0, 0, displayWidth, displayHeight);
    SDL_UpdateWindowSurface(window);
}

// Sends only the bounding box of the display pixels that changed.
void Presenter::drawChanges(SDL_Surface* surface) {
    // The box starts inside out, so the first changed row sets all its sides; a `bottom` still at
    // -1 means that no pixel differs.
    int top = displayHeight, bottom = -1, left = displayWidth, right = -1;
    for (int y = 0; y < displayHeight; ++y) {
        const uint32_t* was = &(*shown)[y * displayWidth];
        const uint32_t* now = &(*next)[y * displayWidth];
        if (std::memcmp(was, now, displayWidth * sizeof(uint32_t)) == 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        int first = 0, last = displayWidth - 1;
        // Neither loop needs a bound, because memcmp has just found a difference in this row.
        while (was[first] == now[first])
            ++first;
        while (was[last] == now[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0)
        return;
    int x0 = firstDestOf(left, picture.w, displayWidth);
    // The end is exclusive, hence right + 1. In a picture 1280 wide, changed display columns 10 to
    // 12 give x0 = 20 and x1 = 26, so window columns 20 to 25 within the picture.
    int x1 = firstDestOf(right + 1, picture.w, displayWidth);
    int y0 = firstDestOf(top, picture.h, displayHeight);
    int y1 = firstDestOf(bottom + 1, picture.h, displayHeight);
    // In a picture 320 wide, display column 10 is skipped by the sampling: x0 and x1 are both 5.
    if (x1 <= x0 || y1 <= y0)
        return; // the change falls between the pixels a small window shows
    drawRegion(surface, left, top, right + 1, bottom + 1);
    SDL_Rect changed{picture.x + x0, picture.y + y0, x1 - x0, y1 - y0};
    SDL_UpdateWindowSurfaceRects(window, &changed, 1);
}

// Scales the display pixels [x0, x1) x [y0, y1) of `next` into the surface.
void Presenter::drawRegion(SDL_Surface* surface, int x0, int y0, int x1, int y1) {
    int dx0 = firstDestOf(x0, picture.w, displayWidth);
    int dx1 = firstDestOf(x1, picture.w, displayWidth);
    int dy0 = firstDestOf(y0, picture.h, displayHeight);
    int dy1 = firstDestOf(y1, picture.h, displayHeight);
    if (dx1 <= dx0 || dy1 <= dy0)
        return;
    // SDL requires some surfaces to be locked while their pixels are accessed directly.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    int bytesPerPixel = surface->format->BytesPerPixel;
    for (int dy = dy0; dy < dy1; ++dy) {
        const uint32_t* source = &(*next)[sourceAt(dy, picture.h, displayHeight) * displayWidth];
        // `row` collects one scaled line in the display's own pixel format, starting at index 0
        // whatever dx0 is.
        for (int dx = dx0; dx < dx1; ++dx)
            row[dx - dx0] = source[sourceColumn[dx]];
        // Lines are stepped by pitch, not by width times pixel size, because a surface's lines may
        // be padded.
        auto* out = static_cast<uint8_t*>(surface->pixels) + (picture.y + dy) * surface->pitch +
                    (picture.x + dx0) * bytesPerPixel;
        // Converts the line to the window's pixel format, which need not be 32 bits wide.
        SDL_ConvertPixels(dx1 - dx0, 1, SDL_PIXELFORMAT_RGB888, row.data(),
                          int((dx1 - dx0) * sizeof(uint32_t)), surface->format->format, out,
                          surface->pitch);
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
}
