// The library's face over any bytes, as a caller's tg_convert_memory hands them: a picture of
// any format, in a view the input's first byte chooses. Besides what the sanitizers watch, a
// result must be whole: a failure has a code and words and no .ANS, a success an .ANS of the
// view's lines and no words, and the same bytes converted again in a fresh context give the same.
#include "library/tesseragrapher.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void require(bool holds) {
    if (!holds)
        __builtin_trap();
}

struct Result {
    int code;
    std::string ans, words;
};

Result convert(int choice, const uint8_t* data, size_t size) {
    tg_context* ctx = tg_new();
    require(ctx != nullptr);
    require(tg_set_zoom(ctx, 1 + (choice & 3)) == TG_OK);
    require(tg_set_lines(ctx, (choice & 4) != 0 ? 25 : 50) == TG_OK);
    require(tg_set_placement(ctx, (choice >> 3) & 3) == TG_OK);
    require(tg_set_centre(ctx, (choice >> 5) * 45, (choice >> 5) * 28) == TG_OK);
    Result result;
    result.code = tg_convert_memory(ctx, data, size);
    size_t length = 0;
    const unsigned char* ans = tg_ans(ctx, &length);
    result.ans.assign(reinterpret_cast<const char*>(ans), length);
    result.words = tg_error(ctx);
    tg_free(ctx);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    int choice = data[0];
    Result first = convert(choice, data + 1, size - 1);
    if (first.code != TG_OK) {
        require(first.code < 0 && first.ans.empty() && !first.words.empty());
        require(std::strcmp(tg_strerror(first.code), "unknown error") != 0);
    } else {
        require(first.words.empty());
        // The view's lines, each ending CR LF, and the closing line.
        size_t lines = 0;
        for (size_t at = first.ans.find("\r\n"); at != std::string::npos;
             at = first.ans.find("\r\n", at + 2))
            ++lines;
        require(lines == ((choice & 4) != 0 ? 26u : 51u));
    }
    Result again = convert(choice, data + 1, size - 1);
    require(again.code == first.code && again.ans == first.ans && again.words == first.words);
    return 0;
}
