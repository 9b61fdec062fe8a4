/* A caller of the installed library, built from the -dev package with pkg-config alone: it
 * converts one picture, from its file or from its bytes in memory, in the view its options
 * name, and writes the ANSI picture (or its PNG) to standard output.
 *
 * caller [-z ZOOM] [-l LINES] [-m] [-p] PICTURE
 *   -m: the picture's bytes, read here, in place of its path; -p: the PNG of the result */
#include <tesseragrapher.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char* readWhole(const char* path, size_t* size) {
    FILE* file = fopen(path, "rb");
    unsigned char* bytes = NULL;
    size_t held = 0;
    if (!file)
        return NULL;
    for (;;) {
        unsigned char* grown = realloc(bytes, held + 65536);
        size_t got;
        if (!grown) {
            free(bytes);
            fclose(file);
            return NULL;
        }
        bytes = grown;
        got = fread(bytes + held, 1, 65536, file);
        held += got;
        if (got < 65536)
            break;
    }
    fclose(file);
    *size = held;
    return bytes;
}

int main(int argc, char** argv) {
    int zoom = 4, lines = 50, memory = 0, png = 0, i, code;
    const char* path = NULL;
    tg_context* ctx;
    const unsigned char* result;
    size_t size = 0;
    for (i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-z") == 0 && i + 1 < argc)
            zoom = atoi(argv[++i]);
        else if (strcmp(argv[i], "-l") == 0 && i + 1 < argc)
            lines = atoi(argv[++i]);
        else if (strcmp(argv[i], "-m") == 0)
            memory = 1;
        else if (strcmp(argv[i], "-p") == 0)
            png = 1;
        else
            path = argv[i];
    }
    if (!path) {
        fputs("usage: caller [-z ZOOM] [-l LINES] [-m] [-p] PICTURE\n", stderr);
        return 2;
    }
    ctx = tg_new();
    if (!ctx) {
        fputs("caller: out of memory\n", stderr);
        return 1;
    }
    if (tg_set_zoom(ctx, zoom) < 0 || tg_set_lines(ctx, lines) < 0) {
        fprintf(stderr, "caller: %s\n", tg_error(ctx));
        tg_free(ctx);
        return 2;
    }
    if (memory) {
        size_t held = 0;
        unsigned char* bytes = readWhole(path, &held);
        if (!bytes) {
            fprintf(stderr, "caller: %s: cannot read\n", path);
            tg_free(ctx);
            return 1;
        }
        code = tg_convert_memory(ctx, bytes, held);
        free(bytes);
    } else {
        code = tg_convert_file(ctx, path);
    }
    if (code < 0) {
        fprintf(stderr, "caller: %s: %s (%s)\n", path, tg_error(ctx), tg_strerror(code));
        tg_free(ctx);
        return 1;
    }
    if (png) {
        code = tg_render_result(ctx);
        if (code < 0) {
            fprintf(stderr, "caller: %s: %s\n", path, tg_error(ctx));
            tg_free(ctx);
            return 1;
        }
        result = tg_png(ctx, &size);
    } else {
        result = tg_ans(ctx, &size);
    }
    fwrite(result, 1, size, stdout);
    tg_free(ctx);
    return 0;
}
