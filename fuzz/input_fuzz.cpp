// The terminal's input decoder over any bytes. The first bytes choose how the rest arrives: all
// at once, or in pieces of any sizes, as reads from a terminal may cut them. Either way the
// same events must come out in the same order, since the decoder holds half a sequence until
// the rest comes. Each event must be one the PC can have: a key with a character or a scan
// code, a mouse report that puts the driver's pointer on the cell pointed at, over a display
// in any mode and terminal size, or an answer whose bytes are the sequence that carried it. Plain
// text (no escapes, no bytes above 127) is held against a plain reading: one key per byte.
#include "hosts/terminal/host.h"
#include "hosts/terminal/input.h"
#include "platform/machine/mouse.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void require(bool holds) {
    if (!holds)
        __builtin_trap();
}

bool same(const TerminalEvent& a, const TerminalEvent& b) {
    return a.kind == b.kind && a.key.present == b.key.present &&
           a.key.character == b.key.character && a.key.scanCode == b.key.scanCode &&
           a.column == b.column && a.row == b.row && a.button == b.button &&
           a.pressed == b.pressed && a.reply == b.reply;
}

void drain(InputDecoder& decoder, std::vector<TerminalEvent>& events) {
    TerminalEvent e;
    while (decoder.next(e))
        events.push_back(e);
}

std::vector<TerminalEvent> decodeWhole(std::string_view bytes) {
    InputDecoder decoder;
    std::vector<TerminalEvent> events;
    decoder.feed(bytes);
    drain(decoder, events);
    decoder.giveUp();
    drain(decoder, events);
    require(!decoder.holding());
    return events;
}

std::vector<TerminalEvent> decodeInPieces(std::string_view bytes, FuzzedDataProvider& cuts) {
    InputDecoder decoder;
    std::vector<TerminalEvent> events;
    while (!bytes.empty()) {
        size_t piece = std::min(bytes.size(), cuts.ConsumeIntegralInRange<size_t>(1, 16));
        decoder.feed(bytes.substr(0, piece));
        bytes.remove_prefix(piece);
        drain(decoder, events);
    }
    decoder.giveUp();
    drain(decoder, events);
    require(!decoder.holding());
    return events;
}

// A report over the display puts the pointer on a pixel of the cell pointed at (in text mode,
// the cell's top left in the driver's units of 8 a character); any other report holds it to
// the driver's limits.
void checkMouse(const TerminalEvent& e, FuzzedDataProvider& layout) {
    static const VideoMode modes[] = {VideoMode::text80x25, VideoMode::mono640x200,
                                      VideoMode::colour320x200};
    VideoMode mode = modes[layout.ConsumeIntegralInRange(0, 2)];
    CellBox box = placeDisplay(mode, layout.ConsumeIntegralInRange(1, 400),
                               layout.ConsumeIntegralInRange(1, 200));
    MouseDriver mouse;
    feedMouse(mouse, e, mode, box);
    require(mouse.x >= 0 && mouse.x < monoWidth && mouse.y >= 0 && mouse.y < frameHeight);
    int c = e.column - 1 - box.left, r = e.row - 1 - box.top;
    if (c < 0 || c >= box.width || r < 0 || r >= box.height)
        return;
    if (mode == VideoMode::text80x25) {
        require(mouse.x == 8 * c && mouse.y == 8 * r);
        return;
    }
    auto within = [](int pixel, int cell, int cells, int pixels) {
        return (pixel + 1) * cells > cell * pixels && pixel * cells < (cell + 1) * pixels;
    };
    require(within(mouse.x, c, box.width, monoWidth) &&
            within(mouse.y, r, box.height, frameHeight));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first eight bytes steer the cuts and the displays; the rest is what the terminal sent.
    size_t steering = std::min<size_t>(size, 8);
    std::string_view bytes(reinterpret_cast<const char*>(data) + steering, size - steering);
    FuzzedDataProvider steer(data, steering);

    std::vector<TerminalEvent> whole = decodeWhole(bytes);
    std::vector<TerminalEvent> pieces = decodeInPieces(bytes, steer);
    require(whole.size() == pieces.size());
    for (size_t i = 0; i < whole.size(); ++i)
        require(same(whole[i], pieces[i]));

    for (const TerminalEvent& e : whole) {
        switch (e.kind) {
        case TerminalEvent::Kind::key:
            require(e.key.present && (e.key.character == 0) != (e.key.scanCode == 0));
            break;
        case TerminalEvent::Kind::mouse:
            checkMouse(e, steer);
            break;
        case TerminalEvent::Kind::reply:
            require(e.reply.size() >= 2 && e.reply[0] == 0x1B &&
                    bytes.find(e.reply) != std::string_view::npos);
            break;
        }
    }

    bool plain = std::all_of(bytes.begin(), bytes.end(),
                             [](char c) { return uint8_t(c) < 0x80 && c != 0x1B; });
    if (plain) {
        std::vector<uint8_t> expected;
        for (char c : bytes)
            if (c != 0)
                expected.push_back(c == 0x7F ? 8 : uint8_t(c));
        require(whole.size() == expected.size());
        for (size_t i = 0; i < whole.size(); ++i)
            require(whole[i].kind == TerminalEvent::Kind::key &&
                    whole[i].key.character == expected[i] && whole[i].key.scanCode == 0);
    }
    return 0;
}
