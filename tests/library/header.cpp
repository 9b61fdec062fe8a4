// The library's header as a C++17 program includes it: declarations C++ takes as they are,
// with C linkage, and the face called as from C.
#include <tesseragrapher.h>

#include <cstdio>

int main() {
    tg_context* ctx = tg_new();
    if (ctx == nullptr)
        return 1;
    int code = tg_set_zoom(ctx, 2);
    size_t size = 0;
    const unsigned char* ans = tg_ans(ctx, &size);
    std::printf("%s %s %d %p\n", tg_version(), tg_strerror(code), TG_ERROR_ARGUMENT,
                static_cast<const void*>(ans));
    tg_free(ctx);
    return 0;
}
