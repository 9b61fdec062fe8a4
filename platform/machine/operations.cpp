// The platform operations, carried out on the one emulated machine.
#include "platform/failure.h"
#include "platform/machine/machine.h"
#include "platform/machine/runner.h"
#include "platform/platform.h"

#include <cstdlib>
#include <string>

// Built on the first call and kept until the process ends, so the free functions below share one
// state without passing it around.
Machine& machine() {
    static Machine m;
    return m;
}

namespace {

Video& video() {
    return machine().video;
}

// Uses the address of a stack frame as a measure of depth. The limits start at opposite extremes,
// so the first poll sets both; later polls widen the gap only when made from a different depth.
void noteStack() {
    auto at = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    MachineCounters& c = machine().counters;
    c.lowestStack = std::min(c.lowestStack, at);
    c.highestStack = std::max(c.highestStack, at);
}

// The host argument for a DOS name: its real spelling on the host when it exists.
std::string hostArgument(std::string_view dosName) {
    ResolvedPath path = resolveDosPath(dosName, false);
    if (path.ok)
        return path.hostPath;
    // Reached for names such as a path into a missing directory. The text is passed on with its
    // slashes turned, so PICS\A.PIC becomes PICS/A.PIC.
    std::string plain(dosName);
    for (char& c : plain) {
        if (c == '\\')
            c = '/';
    }
    return plain;
}

} // namespace

bool setVideoMode(VideoMode mode) {
    // A refusal leaves the current mode as it was; modes other than colour320x200 do not depend on
    // hasVga.
    if (mode == VideoMode::colour320x200 && !machine().hasVga)
        return false;
    video().setMode(mode);
    return true;
}

std::string videoModeFailure() {
    return machine().noVgaReason;
}

void setPaletteEntry(int16_t index, int16_t r, int16_t g, int16_t b) {
    if (index < 0 || index > 255)
        platformFailure("setPaletteEntry: no colour register " + std::to_string(index));
    // A VGA colour register holds six bits per component, so higher bits are dropped: 63 stays 63,
    // 64 becomes 0.
    video().dac[index] = {uint8_t(r & 63), uint8_t(g & 63), uint8_t(b & 63)};
}

void clearScreen() {
    video().clear();
}
void setTextColour(int16_t foreground, int16_t background) {
    video().setColour(foreground, background);
}
void placeCursor(int16_t row, int16_t column) {
    video().moveCursor(row, column);
}
void hideCursor() {
    video().cursorVisible = false;
}
void printText(std::string_view text, bool lineEnd) {
    video().print(text, lineEnd);
}

void fillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    video().fill(x1, y1, x2, y2, colour);
}
void drawBoxOutline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    video().outline(x1, y1, x2, y2, colour);
}
void saveRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScreenBuffer& buffer) {
    video().save(x1, y1, x2, y2, buffer);
}
void restoreRect(int16_t x, int16_t y, const ScreenBuffer& buffer) {
    video().restore(x, y, buffer);
}

KeyPress pollKey() {
    Machine& m = machine();
    ++m.counters.keyPolls;
    noteStack();
    // The host may push keys during this call, so take comes after it and can return one in the
    // same poll.
    if (m.keyboard.empty() && m.host)
        m.host->keyPollEmpty(m);
    return m.keyboard.take();
}

KeyPress waitForKey() {
    for (;;) {
        // Going through pollKey gives the host its turn on each empty round, which is what lets a
        // key arrive.
        KeyPress key = pollKey();
        if (key.present)
            return key;
    }
}

std::string readLine() {
    return editLine(video());
}

FileSearch findFirstFile(std::string_view pattern) {
    return machine().files.findFirst(pattern);
}
std::string findNextFile() {
    return machine().files.findNext();
}
void openBinaryFile(std::string_view name, int16_t channel) {
    machine().files.open(name, channel);
}
void readBytesAt(int16_t channel, int32_t position, int16_t count, uint8_t* into) {
    machine().files.readAt(channel, position, count, into);
}
void readBytes(int16_t channel, int16_t count, uint8_t* into) {
    machine().files.read(channel, count, into);
}
FileReport createTextFile(std::string_view name, int16_t channel) {
    return machine().files.create(name, channel);
}
FileReport writeText(int16_t channel, std::string_view text, bool lineEnd) {
    return machine().files.write(channel, text, lineEnd);
}
// A finished output file is reported to the host, for its own frame (a window's title); the
// program and its display know nothing of it.
FileReport closeFile(int16_t channel) {
    Machine& m = machine();
    FileReport report = m.files.close(channel);
    // Collected right after the close, so the record belongs to this channel. It is taken even
    // when there is no host to tell.
    if (std::optional<WrittenFile> written = m.files.takeWritten(); written && m.host)
        m.host->fileWritten(m, *written);
    return report;
}
void pictureRefused(int16_t channel) {
    Machine& m = machine();
    // Works only while the channel is open, since hostPathOf gives an empty path afterwards; a
    // refusal has to be reported before closeFile.
    if (std::string path = m.files.hostPathOf(channel); !path.empty() && m.host)
        m.host->pictureRefused(m, path);
}
void discardFile(int16_t channel) {
    machine().files.discard(channel);
}

void runCommand(std::string_view program, std::string_view argument) {
    Machine& m = machine();
    ProgramRun run;
    if (m.linkedPrograms.run) {
        std::string name = systemProgramName(std::string(program));
        if (!name.empty())
            run = m.linkedPrograms.run(m.linkedPrograms.context, name, hostArgument(argument),
                                       frameWidth * frameHeight);
    } else {
        // Looked up on first use and then kept; a directory set earlier wins.
        if (m.programDirectory.empty())
            m.programDirectory = ownDirectory();
        std::string path = systemProgramPath(m.programDirectory, std::string(program));
        if (!path.empty())
            run = runSystemProgram(path, hostArgument(argument), frameWidth * frameHeight, [&m] {
                if (m.host)
                    m.host->programRunning(m);
            });
    }
    if (!run.started) {
        m.video.print("Bad command or file name", true);
        return;
    }
    // In other modes the output is dropped. The copy takes its length from run.output, which must
    // therefore fit the frame; a shorter output replaces just the first bytes.
    if (m.video.mode == VideoMode::colour320x200) {
        std::copy(run.output.begin(), run.output.end(), m.video.frame.begin());
    }
    // What the program said goes on the screen where a DOS program would have written it.
    size_t start = 0;
    // Splits at line feeds and drops a carriage return before them: "one\r\n\ntwo\n" prints one,
    // an empty line and two. The final line feed adds no further line, because start then equals
    // the size.
    while (start < run.errors.size()) {
        size_t end = run.errors.find('\n', start);
        if (end == std::string::npos)
            end = run.errors.size();
        std::string_view line(run.errors.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m.video.print(line, true);
        start = end + 1;
    }
}

void mouseInterrupt(MouseRegisters& registers) {
    ++machine().counters.mouseInterrupts;
    machine().mouse.interrupt(registers);
}

uint8_t readVectorByte(uint16_t segment, uint16_t offset) {
    ++machine().counters.vectorReads;
    return machine().mouse.memoryByte(segment, offset);
}

// The order matters: the system program stops first, closeAll then writes out pending output, and
// the host hears of the end with the files closed. closeFile is not involved, so the host gets no
// fileWritten call for them.
void endProgram() {
    stopSystemProgram();
    Machine& m = machine();
    m.files.closeAll();
    if (m.host)
        m.host->programEnding(m, 0);
    std::exit(0);
}
