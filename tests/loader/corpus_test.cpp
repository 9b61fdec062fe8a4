// Every file of the GIF corpus through the whole program: the header check as the corpus's
// manifest predicts it, then the picture the overview shows against Pillow's reading.
#include "tests/loader/end_to_end.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

struct CorpusFile {
    std::string file;
    bool accepted = false; // the manifest's prediction of the header check
};

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        result.push_back(field);
    return result;
}

std::vector<CorpusFile> corpusFiles() {
    std::ifstream in(walkedFolder("gif") / "MANIFEST.tsv");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> header = fields(line);
    auto column = [&](const std::string& name) {
        return size_t(std::find(header.begin(), header.end(), name) - header.begin());
    };
    size_t file = column("file"), reader = column("reader");
    std::vector<CorpusFile> files;
    while (std::getline(in, line)) {
        std::vector<std::string> f = fields(line);
        if (f.size() > std::max(file, reader))
            files.push_back({f[file], f[reader].rfind("accept", 0) == 0});
    }
    return files;
}

void PrintTo(const CorpusFile& c, std::ostream* out) {
    *out << c.file << (c.accepted ? " (accepted)" : " (refused)");
}

// A legal file that the decoder cannot decode: giflib, under it, takes an LZW code size above 8
// for damage. Its rows may stay blank, as a damaged file's do.
const std::set<std::string> beyondTheDecoder = {"maxcodes.gif"};

class Corpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(Corpus, GoesThroughTheProgram) {
    const CorpusFile& c = GetParam();
    TempDir dir;
    fs::copy_file(walkedFolder("gif") / c.file, dir.work / c.file);
    // Typed without the extension, which the program adds as ".GIF".
    std::string name = c.file.substr(0, c.file.size() - 4);
    if (!c.accepted) {
        expectPictureError(dir, name);
        return;
    }
    ScreenDump dump = loadPicture(dir, name);
    ASSERT_EQ(dump.mode, colourScreenMode);
    GifFacts facts = gifFacts(dir.work / c.file);
    expectPictureColours(dump, facts);
    PillowFrame frame = pillowFrame(dir.work / c.file, dir);
    if (beyondTheDecoder.count(c.file) != 0 && frame.status == 0)
        frame.status = 3;
    // A damaged file's decoder says so; its words are part of the captured screen.
    MessageArea message = decoderMessageArea(dir.work / c.file, dir);
    expectMessageShown(dump, message);
    if (facts.screenWidth <= screenWidth && facts.screenHeight <= screenHeight)
        expectSameAsPillow(dump, facts, frame, message);
    else
        expectBroughtDown(dump, facts, frame, message);
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(corpusFiles()),
                         [](const ::testing::TestParamInfo<CorpusFile>& info) {
                             std::string name =
                                 info.param.file.substr(0, info.param.file.size() - 4);
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

TEST(CorpusManifest, ListsEveryFile) {
    size_t gifs = 0;
    for (const auto& entry : fs::directory_iterator(walkedFolder("gif")))
        gifs += entry.path().extension() == ".gif";
    EXPECT_EQ(corpusFiles().size(), gifs);
    // The tree's own GIFs are the few the tests name.
    EXPECT_GT(gifs, haveCollection() ? 100u : 20u);
}

} // namespace
