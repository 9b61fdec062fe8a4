/* A program outside the library, built against the installed header and library only (through
 * pkg-config), as any other program would call them: C99, warnings as errors.
 *
 *     caller [-t THREADS] OUT VIEW... -- PICTURE...
 *
 * VIEW is ZOOM,X,Y,LINES,PLACEMENT,SAUCE (SAUCE 1 for a record titled "T" by "A" of "G"). For
 * every picture and view it writes OUT/P.V.ans (the .ANS, then its PNG as OUT/P.V.png) or
 * OUT/P.V.error (the code, a line, the words) for a test to hold against convert's own. The
 * conversion of the file's bytes from memory must give the same as the file's, and THREADS
 * threads, each with a context of its own, converting every picture in every view at once, the
 * same again; any difference, or a failure without its code and words, ends it with status 1. */
#include <tesseragrapher.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_VIEWS 16

struct view {
    int zoom, x, y, lines, placement, sauce;
};

struct result {
    int code;
    unsigned char* ans;
    size_t size;
    char* words;
};

static struct view views[MAX_VIEWS];
static int view_count;
static char** pictures;
static int picture_count;
static struct result* expected; /* picture-major, one a picture and view */

static void* must(void* p) {
    if (p == NULL) {
        fprintf(stderr, "caller: out of memory\n");
        exit(2);
    }
    return p;
}

static char* copy_text(const char* text) {
    char* copy = must(malloc(strlen(text) + 1));
    strcpy(copy, text);
    return copy;
}

/* The whole file; NULL (and *size 0) when it cannot be read. */
static unsigned char* read_file(const char* path, size_t* size) {
    FILE* file = fopen(path, "rb");
    unsigned char* bytes = NULL;
    size_t used = 0, room = 0, got;
    *size = 0;
    if (file == NULL)
        return NULL;
    do {
        if (used == room) {
            room = room * 2 + 65536;
            bytes = must(realloc(bytes, room));
        }
        got = fread(bytes + used, 1, room - used, file);
        used += got;
    } while (got > 0);
    fclose(file);
    *size = used;
    return bytes;
}

static int set_view(tg_context* ctx, const struct view* v) {
    if (tg_set_zoom(ctx, v->zoom) != TG_OK || tg_set_lines(ctx, v->lines) != TG_OK ||
        tg_set_centre(ctx, v->x, v->y) != TG_OK || tg_set_placement(ctx, v->placement) != TG_OK)
        return 0;
    return tg_set_sauce(ctx, v->sauce ? "T" : NULL, "A", "G", NULL) == TG_OK;
}

/* One conversion, from the file or from its bytes, kept whole. */
static struct result convert(tg_context* ctx, const char* path, int from_memory) {
    struct result r;
    size_t size = 0;
    const unsigned char* ans;
    if (from_memory) {
        size_t length;
        unsigned char* bytes = read_file(path, &length);
        r.code = bytes != NULL ? tg_convert_memory(ctx, bytes, length) : tg_convert_file(ctx, path);
        free(bytes);
    } else {
        r.code = tg_convert_file(ctx, path);
    }
    ans = tg_ans(ctx, &size);
    r.size = size;
    r.ans = must(malloc(size > 0 ? size : 1));
    memcpy(r.ans, ans, size);
    r.words = copy_text(tg_error(ctx));
    return r;
}

static void release(struct result* r) {
    free(r->ans);
    free(r->words);
}

/* Whether two results are one: their code, their words and their bytes. */
static int same(const struct result* a, const struct result* b) {
    return a->code == b->code && strcmp(a->words, b->words) == 0 && a->size == b->size &&
           memcmp(a->ans, b->ans, a->size) == 0;
}

/* A failure has its code, its words and no .ANS; a success its .ANS and no words. */
static int well_formed(const struct result* r) {
    if (r->code == TG_OK)
        return r->size > 0 && r->words[0] == '\0';
    return r->code < 0 && r->size == 0 && r->words[0] != '\0' &&
           strcmp(tg_strerror(r->code), "unknown error") != 0;
}

static int write_result(const char* out, int p, int v, const struct result* r, tg_context* ctx) {
    char name[4096];
    FILE* file;
    if (r->code == TG_OK) {
        size_t size = 0;
        const unsigned char* png;
        snprintf(name, sizeof name, "%s/%d.%d.ans", out, p, v);
        file = fopen(name, "wb");
        if (file == NULL || fwrite(r->ans, 1, r->size, file) != r->size || fclose(file) != 0)
            return 0;
        if (tg_render_result(ctx) != TG_OK)
            return 0;
        png = tg_png(ctx, &size);
        snprintf(name, sizeof name, "%s/%d.%d.png", out, p, v);
        file = fopen(name, "wb");
        return file != NULL && fwrite(png, 1, size, file) == size && fclose(file) == 0;
    }
    snprintf(name, sizeof name, "%s/%d.%d.error", out, p, v);
    file = fopen(name, "wb");
    return file != NULL && fprintf(file, "%d\n%s", r->code, r->words) > 0 && fclose(file) == 0;
}

/* Every picture in every view in a context of the thread's own, against the results of one
 * conversion at a time; the number of differences. */
static void* convert_all(void* arg) {
    long differences = 0;
    int p, v;
    tg_context* ctx = tg_new();
    (void)arg;
    if (ctx == NULL)
        return (void*)1;
    for (p = 0; p < picture_count; ++p) {
        for (v = 0; v < view_count; ++v) {
            struct result r;
            if (!set_view(ctx, &views[v])) {
                ++differences;
                continue;
            }
            r = convert(ctx, pictures[p], (p + v) % 2);
            if (!same(&r, &expected[p * view_count + v])) {
                fprintf(stderr, "caller: %s, view %d: another result in a thread\n", pictures[p],
                        v);
                ++differences;
            }
            release(&r);
        }
    }
    tg_free(ctx);
    return (void*)differences;
}

int main(int argc, char** argv) {
    int threads = 0, a = 1, p, v, t, failed = 0;
    const char* out;
    tg_context* ctx;
    pthread_t ids[64];
    if (argc > 2 && strcmp(argv[1], "-t") == 0) {
        threads = atoi(argv[2]);
        a = 3;
    }
    if (a >= argc || threads < 0 || threads > 64) {
        fprintf(stderr, "usage: caller [-t THREADS] OUT VIEW... -- PICTURE...\n");
        return 2;
    }
    out = argv[a++];
    for (; a < argc && strcmp(argv[a], "--") != 0; ++a) {
        struct view* w = &views[view_count];
        if (view_count == MAX_VIEWS || sscanf(argv[a], "%d,%d,%d,%d,%d,%d", &w->zoom, &w->x, &w->y,
                                              &w->lines, &w->placement, &w->sauce) != 6) {
            fprintf(stderr, "caller: %s: no view\n", argv[a]);
            return 2;
        }
        ++view_count;
    }
    pictures = argv + a + 1;
    picture_count = a < argc ? argc - a - 1 : 0;
    expected = must(calloc((size_t)(picture_count * view_count) + 1, sizeof *expected));

    if (strcmp(tg_version(), TG_VERSION) != 0) {
        fprintf(stderr, "caller: the library is %s, its header %s\n", tg_version(), TG_VERSION);
        return 1;
    }
    ctx = must(tg_new());
    /* A setting out of its range is refused with its words, and changes nothing. */
    if (tg_set_zoom(ctx, 0) != TG_ERROR_ARGUMENT || tg_error(ctx)[0] == '\0' ||
        tg_set_lines(ctx, 24) != TG_ERROR_ARGUMENT ||
        tg_set_centre(ctx, 320, 0) != TG_ERROR_ARGUMENT ||
        tg_set_placement(ctx, 4) != TG_ERROR_ARGUMENT ||
        tg_set_sauce(ctx, "T", NULL, NULL, "2024") != TG_ERROR_ARGUMENT ||
        tg_convert_memory(ctx, NULL, 1) != TG_ERROR_ARGUMENT ||
        tg_render_result(ctx) != TG_ERROR_NO_RESULT ||
        tg_picture_size(ctx, NULL, NULL) != TG_ERROR_NO_RESULT) {
        fprintf(stderr, "caller: a setting out of its range was taken\n");
        failed = 1;
    }
    for (p = 0; p < picture_count; ++p) {
        for (v = 0; v < view_count; ++v) {
            struct result* r = &expected[p * view_count + v];
            struct result again;
            if (!set_view(ctx, &views[v])) {
                fprintf(stderr, "caller: view %d is refused: %s\n", v, tg_error(ctx));
                return 2;
            }
            *r = convert(ctx, pictures[p], 0);
            if (!well_formed(r)) {
                fprintf(stderr, "caller: %s, view %d: code %d without its words or bytes\n",
                        pictures[p], v, r->code);
                failed = 1;
            }
            if (!write_result(out, p, v, r, ctx)) {
                fprintf(stderr, "caller: %s, view %d: cannot write the result\n", pictures[p], v);
                failed = 1;
            }
            again = convert(ctx, pictures[p], 1);
            if (!same(r, &again)) {
                fprintf(stderr, "caller: %s, view %d: its bytes give another result\n", pictures[p],
                        v);
                failed = 1;
            }
            release(&again);
        }
    }
    tg_free(ctx);

    for (t = 0; t < threads; ++t) {
        if (pthread_create(&ids[t], NULL, convert_all, NULL) != 0) {
            fprintf(stderr, "caller: no thread\n");
            return 2;
        }
    }
    for (t = 0; t < threads; ++t) {
        void* differences = NULL;
        pthread_join(ids[t], &differences);
        if (differences != NULL)
            failed = 1;
    }
    for (p = 0; p < picture_count * view_count; ++p)
        release(&expected[p]);
    free(expected);
    return failed;
}
