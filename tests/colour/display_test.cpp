/*
 * Checks which colour registers the palette functions write and how PaletteMode moves with them.
 * The fixture makes a 32-colour picture, matches it to the candidates and then fills all registers
 * with a marker, so a test sees both what was written and what was left alone. The two apply
 * functions load a palette and keep the mode. Toggling and entering choose the palette by the mode
 * and then set it: 1 goes with the picture's colours, 2 with the matched ones.
 */
#include "colour/display.h"
#include "colour/matching.h"
#include "colour_fixture.h"

#include "platform/machine/machine.h"

namespace {

// A register value that neither the picture nor its matched colours use.
constexpr std::array<uint8_t, 3> untouched = {5, 60, 9};

Colour registerColour(int16_t index) {
    const auto& dac = machine().video.dac[index];
    return {dac[0], dac[1], dac[2]};
}

// A 32-colour picture: the 16 base colours, two colours named for what they show when
// matched, and others that no candidate shows exactly. Table entries beyond the picture's
// colours hold an earlier picture's values.
class DisplayPalettes : public ColourModel {
  protected:
    void SetUp() override {
        ColourModel::SetUp();
        for (int16_t k = 0; k <= 255; ++k) {
            GifPalette[k] = {int16_t(k % 64), int16_t((3 * k + 1) % 64), int16_t((5 * k) % 64)};
        }
        for (int16_t k = 0; k <= 15; ++k) {
            GifPalette[k] = BasePalette[k];
        }
        GifPalette[16] = {0, 0, 20};
        GifPalette[17] = {31, 31, 31};
        // 375 is a valid candidate, {50, 50, 50}, so a palette written past the picture's 32
        // colours would change registers and be noticed. matchPalette replaces entries 0 to 31
        // only.
        ColourMatch.fill(375);
        paletteLastIndex = 31;
        matchPalette();
        // Registers 17..31 tell the two palettes apart.
        for (int16_t k = 17; k <= 31; ++k) {
            // Registers 0 to 16 are left out because their colours are candidates themselves and
            // match exactly. Colour 17, {31, 31, 31}, becomes {32, 32, 32}.
            ASSERT_NE(pictureColour(k), matchedColour(k)) << "picture colour " << k;
        }
        markRegisters();
    }

    static void markRegisters() { machine().video.dac.fill(untouched); }

    // expectedColour may be a function or a lambda from register number to colour. A failed ASSERT
    // ends this helper only, and the calling test goes on.
    static void expectRegisters(int16_t first, int16_t last, auto expectedColour) {
        for (int16_t k = first; k <= last; ++k) {
            ASSERT_EQ(registerColour(k), expectedColour(k)) << "register " << k;
        }
    }
    static void expectUntouchedFrom(int16_t first) {
        for (int16_t k = first; k <= 255; ++k) {
            ASSERT_EQ(machine().video.dac[k], untouched) << "register " << k;
        }
    }
    static Colour pictureColour(int16_t k) { return GifPalette[k]; }
    static Colour matchedColour(int16_t k) { return CandidateTable[ColourMatch[k]].rgb; }
};

TEST_F(DisplayPalettes, PictureColoursFillOnlyThePicturesRegisters) {
    PaletteMode = 2;
    applyGifPalette();
    expectRegisters(0, 31, pictureColour);
    expectUntouchedFrom(32);
    EXPECT_EQ(PaletteMode, 2);
}

TEST_F(DisplayPalettes, MatchedColoursFillOnlyThePicturesRegisters) {
    PaletteMode = 1;
    applyAnsiPalette();
    expectRegisters(0, 31, matchedColour);
    expectUntouchedFrom(32);
    EXPECT_EQ(PaletteMode, 1);
    expectRegisters(0, 15, [](int16_t k) { return BasePalette[k]; });
    EXPECT_EQ(registerColour(16), (Colour{0, 0, 20}));
    EXPECT_EQ(registerColour(17), (Colour{32, 32, 32}));
}

TEST_F(DisplayPalettes, SwitchingAndEnteringFollowTheMode) {
    enum Shown { unchanged, picture, matched };
    enum Event { toggle, enter };
    struct Case {
        int16_t before;
        Event event;
        Shown shown;
        int16_t after;
    };
    const Case cases[] = {
        {0, enter, unchanged, 1}, {1, enter, unchanged, 1}, {2, enter, picture, 1},
        {1, toggle, matched, 2},  {2, toggle, picture, 1},  {0, toggle, picture, 1},
    };
    for (const Case& c : cases) {
        // The label relies on the order of Event: toggle is 0 and prints F5, enter is 1.
        SCOPED_TRACE(::testing::Message() << "mode " << c.before << (c.event ? " enter" : " F5"));
        // The preceding case may have loaded a palette, so the registers are marked afresh;
        // otherwise its colours could pass for this case's.
        markRegisters();
        PaletteMode = c.before;
        if (c.event == toggle) {
            togglePaletteMode();
        } else {
            enterPictureColours();
        }
        EXPECT_EQ(PaletteMode, c.after);
        switch (c.shown) {
        case unchanged:
            expectUntouchedFrom(0);
            break;
        case picture:
            expectRegisters(0, 31, pictureColour);
            expectUntouchedFrom(32);
            break;
        case matched:
            expectRegisters(0, 31, matchedColour);
            expectUntouchedFrom(32);
            break;
        }
    }
}

// F5 in the overview, then the preview opens, F5 twice there, and back to the overview.
TEST_F(DisplayPalettes, PictureColoursComeBackAfterEverySwitch) {
    // The picture's colours are loaded directly because entering from mode 0 or 1 writes no
    // registers. Entering then leaves mode 1 whichever mode it found, so the first toggle shows
    // the matched colours.
    applyGifPalette();
    enterPictureColours();
    togglePaletteMode();
    expectRegisters(0, 31, matchedColour);
    enterPictureColours();
    expectRegisters(0, 31, pictureColour);
    togglePaletteMode();
    togglePaletteMode();
    expectRegisters(0, 31, pictureColour);
    // This leaves mode 2 with the matched colours showing, the one state in which entering has to
    // load the picture's colours again.
    togglePaletteMode();
    enterPictureColours();
    expectRegisters(0, 31, pictureColour);
    EXPECT_EQ(PaletteMode, 1);
    expectUntouchedFrom(32);
}

} // namespace
