// The picture pipeline's face against the interactive program. For a table of pictures and
// views, the bytes the face makes from values alone (the decoder's screen and the header's
// colour table, or a screen of colours), with no emulated screen, are the file the headless
// program saves after the keys that reach the view. One context serves several views, and
// pictures converted on several threads at once come out as they do one at a time.
#include "colour/candidates.h"
#include "convert/convert.h"
#include "library/colour_table.h"
#include "library/pipeline.h"
#include "library/view.h"
#include "readgif/decode.h"
#include "tests/convert/pictures.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

namespace {

const std::vector<View> views = {
    {1, 160, 100, 50}, {2, 160, 100, 25}, {3, 40, 30, 50},  {4, 160, 100, 50}, {4, 0, 0, 25},
    {1, 0, 0, 50},     {1, 319, 199, 25}, {2, 300, 20, 50}, {3, 50, 180, 25},  {1, 100, 60, 25},
};

std::string describe(const View& v) {
    return "zoom " + std::to_string(v.zoom) + ", centre " + std::to_string(v.centreX) + "," +
           std::to_string(v.centreY) + ", " + std::to_string(v.lines) + " lines";
}

PreviewWindow windowFor(const View& v) {
    return windowOf(v);
}

std::unique_ptr<PictureContext> freshContext() {
    auto context = std::make_unique<PictureContext>();
    startPicture(*context);
    return context;
}

// The file's bytes as the interactive program's header check reads them: zeros past the end.
class FileBytes final : public PictureReads {
  public:
    explicit FileBytes(const std::vector<uint8_t>& file) : bytes(file) {}
    void readAt(int32_t position, int16_t count, uint8_t* into) override {
        next = size_t(position - 1);
        readNext(count, into);
    }
    void readNext(int16_t count, uint8_t* into) override {
        for (int16_t i = 0; i < count; ++i, ++next)
            into[i] = next < bytes.size() ? bytes[next] : 0;
    }

  private:
    const std::vector<uint8_t>& bytes;
    size_t next = 0;
};

// A GIF through the header check and the decoder's library into a context.
void captureGif(PictureContext& context, const std::vector<uint8_t>& gif) {
    FileBytes reads(gif);
    PictureColours colours;
    ASSERT_EQ(checkPictureHeader(reads, colours), HeaderCheck::accepted);
    PictureIndices decoded;
    ASSERT_EQ(readgif::decodeMemory(gif.data(), gif.size(), decoded), readgif::Fault::none);
    captureScreen(context, decoded, colours);
}

std::string encoded(PictureContext& context, const View& v) {
    std::string bytes;
    FileReport report = encodePictureBytes(context, windowFor(v), bytes);
    EXPECT_EQ(report.outcome, FileOutcome::done) << report.why;
    return bytes;
}

// The interactive program's saves of CAT.GIF, one for each view in turn.
std::vector<std::string> interactiveSaves(const std::vector<uint8_t>& gif,
                                          const std::vector<View>& wanted) {
    TempDir dir;
    writeFile(dir.work / "CAT.GIF", gif);
    std::vector<std::string> saves;
    for (const View& v : wanted)
        saves.push_back(savedFor(dir, "CAT", v));
    return saves;
}

TEST(PipelineFace, GivesTheInteractiveSavesOfAGifForEachView) {
    for (const PictureCase& c : pictureCases()) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        std::vector<uint8_t> gif = makeGif(c.gif);
        std::vector<std::string> saves = interactiveSaves(gif, views);
        // One capture for every view, as the preview saves one view after another.
        auto context = freshContext();
        captureGif(*context, gif);
        for (size_t i = 0; i < views.size(); ++i) {
            SCOPED_TRACE(describe(views[i]));
            EXPECT_EQ(encoded(*context, views[i]), saves[i]);
        }
    }
}

// The candidates that the matching rule gives some colour, each the first of its colour, in
// the order the colours' numbers first reach them: 286 of them.
std::vector<int16_t> distinctCandidates() {
    std::vector<int16_t> found;
    std::set<int16_t> seen;
    for (int16_t c : everyColourMatch()) {
        if (seen.insert(c).second)
            found.push_back(c);
    }
    return found;
}

// A screen of colours whose pixels fall on more candidates than a table holds, laid out for
// one view: the pixels its cells show fall on `shown` candidates, every other pixel on the
// rest. The interactive program cannot open the picture, but it can open a GIF of the same
// cells (every other pixel colour 0), and its save of the view must be the face's.
struct ManyColours {
    PictureColourScreen screen{};
    std::vector<uint8_t> gif;
};

ManyColours manyColoursFor(const View& v, int shown) {
    std::array<ShadeCandidate, candidateSlots> table{};
    buildCandidates(basePalette(), table);
    std::vector<int16_t> candidates = distinctCandidates();
    EXPECT_GT(candidates.size(), 256u);
    auto rgbOf = [&table](int16_t candidate) {
        const Colour& c = table[size_t(candidate)].rgb;
        return Rgb{byteOfLevel(c[0]), byteOfLevel(c[1]), byteOfLevel(c[2])};
    };
    int others = int(candidates.size()) - shown;
    // The index of each pixel into candidates: its cell's, or one of the rest.
    std::vector<int> at(320 * 200);
    std::vector<int> gifIndex(320 * 200, 0);
    for (int p = 0; p < 320 * 200; ++p)
        at[size_t(p)] = shown + (p * 7 + p / 320) % others;
    PreviewWindow window = windowFor(v);
    computeBounds(window);
    for (int16_t row = 0; row <= 49; row = int16_t(row + window.rowStep)) {
        for (int16_t col = 0; col < 79; ++col) {
            PicturePoint p = cellPoint(window, col, row);
            int k = (col * 13 + row * 29) % shown;
            at[size_t(320 * p.y + p.x)] = k;
            gifIndex[size_t(320 * p.y + p.x)] = k;
        }
    }
    ManyColours made;
    for (int p = 0; p < 320 * 200; ++p) {
        Rgb rgb = rgbOf(candidates[size_t(at[size_t(p)])]);
        made.screen[size_t(3 * p)] = rgb.red;
        made.screen[size_t(3 * p + 1)] = rgb.green;
        made.screen[size_t(3 * p + 2)] = rgb.blue;
    }
    GifPicture gif;
    gif.screenWidth = gif.width = 320;
    gif.screenHeight = gif.height = 200;
    for (int k = 0; k < 256; ++k)
        gif.globalTable.push_back(rgbOf(candidates[size_t(k % shown)]));
    gif.pixel = [gifIndex](int x, int y) { return gifIndex[size_t(320 * y + x)]; };
    made.gif = makeGif(gif);
    return made;
}

TEST(PipelineFace, GivesTheInteractiveSaveOfAPictureOfMoreColoursThanATableHolds) {
    // How many candidates the view's cells show: many, and few, so that some lines repeat
    // candidates and others use many of them.
    for (int shown : {256, 40}) {
        for (const View& v : views) {
            SCOPED_TRACE(describe(v) + ", " + std::to_string(shown) + " candidates in view");
            ManyColours picture = manyColoursFor(v, shown);
            std::string saved = interactiveSaves(picture.gif, {v})[0];
            auto context = freshContext();
            std::string why;
            ASSERT_TRUE(captureColourScreen(*context, picture.screen, why)) << why;
            ASSERT_TRUE(context->lineTables) << "the picture needs a table a line";
            EXPECT_EQ(encoded(*context, v), saved);
            // Another view's lines in between change nothing of this view's.
            encoded(*context, {4, 160, 100, 25});
            encoded(*context, {1, 10, 190, 50});
            EXPECT_EQ(encoded(*context, v), saved) << "after other views";
        }
    }
}

// Whatever a front end hands the face for a view, the window lies inside the picture and the
// file has its lines: the encoder reads no pixel outside the capture.
TEST(PipelineFace, AViewOutOfRangeIsHeldInsideThePicture) {
    // The view's zoom counts 1..4, the window's (the preview's) 0..3.
    struct Case {
        const char* why;
        int16_t zoom, lines, centreX, centreY;
        int16_t zoomTaken, linesTaken;
    };
    const Case cases[] = {
        {"a zoom above the largest, centre far off to the right and below", 10, 25, 5000, 900, 3,
         25},
        {"a negative zoom, centre far off to the left and above", -1, 50, -700, -80, 0, 50},
        {"a number of lines that is neither", 2, 7, 160, 100, 1, 50},
        {"no lines", 4, 0, 0, 0, 3, 50},
    };
    auto context = freshContext();
    captureGif(*context, makeGif(pictureCases()[0].gif));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PreviewWindow window = windowOf({c.zoom, c.centreX, c.centreY, c.lines});
        EXPECT_EQ(window.zoom, c.zoomTaken);
        PreviewWindow bounded = window;
        computeBounds(bounded);
        EXPECT_GE(bounded.left, 0);
        EXPECT_LE(bounded.right, 319);
        EXPECT_GE(bounded.top, 0);
        EXPECT_LE(bounded.bottom, 199);
        std::string bytes;
        ASSERT_EQ(encodePictureBytes(*context, window, bytes).outcome, FileOutcome::done);
        size_t lines = 0;
        for (size_t at = bytes.find("\r\n"); at != std::string::npos;
             at = bytes.find("\r\n", at + 2))
            ++lines;
        EXPECT_EQ(lines, size_t(c.linesTaken + 1)) << "the lines and the closing line";
    }
}

// Each thread converts every picture; any state that two conversions shared would show as a
// picture that comes out otherwise than it does alone.
TEST(PipelineFace, PicturesConvertedOnSeveralThreadsComeOutAsOneAtATime) {
    TempDir dir;
    std::vector<fs::path> pictures;
    for (const PictureCase& c : pictureCases()) {
        pictures.push_back(dir.work / (std::string(c.name) + ".gif"));
        writeFile(pictures.back(), makeGif(c.gif));
    }
    ManyColours many = manyColoursFor(views[0], 256);
    std::vector<uint8_t> rgb(many.screen.begin(), many.screen.end());
    pictures.push_back(dir.work / "many.png");
    writeRgbPng(pictures.back().string(), 320, 200, rgb);

    auto convertAll = [&pictures](std::vector<std::string>& out) {
        for (const fs::path& p : pictures) {
            for (const View& v : views) {
                std::string bytes, why;
                bool made = ansiPictureOf(p.string(), v, bytes, why);
                out.push_back(made ? bytes : "refused: " + why);
            }
        }
    };
    std::vector<std::string> alone;
    convertAll(alone);
    std::vector<std::vector<std::string>> together(4);
    std::vector<std::thread> threads;
    for (auto& out : together)
        threads.emplace_back(convertAll, std::ref(out));
    for (std::thread& t : threads)
        t.join();
    for (const auto& out : together) {
        ASSERT_EQ(out.size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i)
            EXPECT_EQ(out[i], alone[i]) << pictures[i / views.size()].filename() << ", "
                                        << describe(views[i % views.size()]);
    }
}

} // namespace
