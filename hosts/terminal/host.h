// The terminal host: the machine's display drawn in the terminal, its keys and mouse fed to
// the machine, and the pace of a program that polls.
#pragma once

#include "hosts/terminal/input.h"
#include "hosts/terminal/pixels.h"
#include "hosts/terminal/screen.h"
#include "hosts/terminal/tty.h"
#include "platform/machine/machine.h"

#include <memory>
#include <string>
#include <vector>

// What the display showed when it was last drawn, to tell whether it has to be drawn again.
struct DisplayState {
    Video video;
    int mouseX = 0, mouseY = 0;
    bool pointerVisible = false;
};

// A mouse report as the driver sees it: the cell pointed at becomes the driver's position in
// its units (640 x 200 over the picture, 8 to a character in text mode), held to its limits;
// the buttons follow the presses and releases.
void feedMouse(MouseDriver& mouse, const TerminalEvent& event, VideoMode mode,
               const CellBox& display);

class TerminalHost : public Host {
  public:
    // Takes the terminal over; false (with the reason) when it cannot.
    bool open(Machine& machine, std::string& why);
    void keyPollEmpty(Machine& machine) override;
    void programEnding(Machine& machine, int status) override;
    void fileWritten(Machine& machine, const WrittenFile& file) override;
    void pictureRefused(Machine& machine, const std::string& hostPath) override;

  private:
    void probe(Machine& machine);
    // Where the display is in the terminal now: in cells, or as a picture in pixels.
    CellBox displayBox(const Machine& machine) const;
    PixelBox pixelBox(const Machine& machine) const;
    void present(Machine& machine);
    void takeInput(Machine& machine, int timeoutMs);
    void apply(Machine& machine, const TerminalEvent& event);
    InputDecoder decoder;
    CellPainter painter;
    CellScreen screen;
    TerminalAbilities abilities;
    PixelProtocol protocol = PixelProtocol::none;
    PixelPainter pixels;
    bool showingPixels = false;
    TerminalSize size;
    std::unique_ptr<DisplayState> drawn = std::make_unique<DisplayState>();
    bool redraw = true;
    std::string output;
    // What the line beside the display says ("saved CAT.ANS, 79 x 50"), or nothing.
    std::string note;
    bool refused = false; // the note is a refused picture's, said again at the end
    // Each save's note, for standard error once the terminal is given back (as the window
    // host writes them there): written during the session they would break into the screen.
    std::vector<std::string> saves;
};
