/*
 * Runs the built readgif program and gathers its exit status, output and error text into one
 * Decoded for the tests to check.
 */
#include "run_readgif.h"

#include <gtest/gtest.h>

Decoded runReadgif(const fs::path& gif) {
    ProgramResult result =
        runProgramIn(gif.parent_path(), {buildPath("readgif").string(), gif.string()});
    Decoded decoded;
    decoded.status = result.status;
    decoded.screen.assign(result.output.begin(), result.output.end());
    decoded.errors = result.errors;
    return decoded;
}

Decoded runReadgifOn(const TempDir& dir, const std::vector<uint8_t>& file) {
    fs::path path = dir.work / "PICTURE.GIF";
    writeFile(path, file);
    Decoded decoded = runReadgif(path);
    EXPECT_EQ(decoded.screen.size(), static_cast<size_t>(screenWidth * screenHeight));
    // The check above does not end the test, so a short screen is filled with zeros to keep pixel
    // reads in range.
    decoded.screen.resize(screenWidth * screenHeight);
    return decoded;
}

void expectMessage(const Decoded& decoded, const std::string& text) {
    EXPECT_EQ(decoded.errors, text + "\n");
    // 40 characters and the newline.
    EXPECT_LE(decoded.errors.size(), 41u) << "the message must fit a 40-column text line";
}
