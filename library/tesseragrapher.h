/* libtesseragrapher: a picture (GIF, PNG, JPEG, WebP, BMP, TIFF) as an ANSI text picture, the
 * .ANS file of escape sequences and code page 437 block characters that `tesseragrapher
 * convert` writes: 79 cells to a line, 50 or 25 lines, each cell the text colours and shade
 * nearest to the picture's pixel under it.
 *
 * Every call takes a context, which holds the settings of the conversions made in it and the
 * last one's result; nothing else is kept between calls, so contexts in different threads run
 * at once. One context must not be used by two threads at a time.
 *
 * A call that can fail gives 0 on success and a negative TG_ERROR_ code on failure, whose
 * meaning tg_strerror gives and whose cause, in words, tg_error gives until the next call on
 * the context. Bad bytes give a code and words, never a crash, a hang or a result. */
#ifndef TESSERAGRAPHER_H
#define TESSERAGRAPHER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TG_API __attribute__((visibility("default")))
#else
#define TG_API
#endif

/* The library's version, as `tesseragrapher --version` prints it. */
#define TG_VERSION "2.2"

enum tg_error_code {
    TG_OK = 0,
    TG_ERROR_ARGUMENT = -1,    /* a setting out of its range, or a null where one is needed */
    TG_ERROR_NO_MEMORY = -2,   /* an allocation failed */
    TG_ERROR_OPEN = -3,        /* no such file, a directory, no permission, a failed read */
    TG_ERROR_NOT_PICTURE = -4, /* the bytes are no picture of a format read here */
    TG_ERROR_DAMAGED = -5,     /* the picture is damaged or cut short */
    TG_ERROR_TOO_LARGE = -6,   /* more pixels than are sane to read (a decompression bomb) */
    TG_ERROR_UNSUPPORTED = -7, /* a variant of a format that this build cannot read */
    TG_ERROR_NO_RESULT = -8,   /* nothing to hand on: no conversion has succeeded yet */
    TG_ERROR_INTERNAL = -9     /* a result the library's own rules rule out */
};

/* Where a picture smaller than the 320 x 200 screen stands on it (tg_set_placement): as
 * `convert --fit` and `--middle`. */
enum tg_placement {
    TG_PLACE_TOP_LEFT = 0, /* as the interactive program shows it */
    TG_PLACE_FIT = 1,      /* enlarged to fill the screen, each pixel repeated */
    TG_PLACE_MIDDLE = 2    /* in the middle of the screen's width */
};

typedef struct tg_context tg_context;

/* A context with convert's defaults: zoom 4, 50 lines, the centre at 160,100, no placement,
 * no SAUCE record. NULL only when out of memory. */
TG_API tg_context* tg_new(void);
/* Frees the context and its results; NULL is allowed. */
TG_API void tg_free(tg_context* ctx);

/* The view of the conversions that follow. */
/* Picture pixels a cell side, 1..4, as convert --zoom (4: the whole picture). */
TG_API int tg_set_zoom(tg_context* ctx, int zoom);
/* 50 (the 80 x 50 layout) or 25 (the 80 x 25 layout, every other row). */
TG_API int tg_set_lines(tg_context* ctx, int lines);
/* The centre of the view, a point of the 320 x 200 screen the picture is drawn on (x 0..319,
 * y 0..199); -1, -1 for convert's default, 160, 100. A view that would reach past the picture
 * is moved inside it, as convert moves it. */
TG_API int tg_set_centre(tg_context* ctx, int x, int y);
/* TG_PLACE_TOP_LEFT, or TG_PLACE_FIT and TG_PLACE_MIDDLE or'ed together. */
TG_API int tg_set_placement(tg_context* ctx, int placement);
/* A SAUCE record (title, author, group, date) at the end of each .ANS, as convert --sauce
 * writes it; the texts are code page 437, cut to 35, 20 and 20 characters; date is CCYYMMDD,
 * or NULL for today's. A NULL title turns the record off (the default). */
TG_API int tg_set_sauce(tg_context* ctx, const char* title, const char* author, const char* group,
                        const char* date);

/* A picture to an .ANS with the settings above: a file by its name, or the bytes of a file. */
TG_API int tg_convert_file(tg_context* ctx, const char* path);
TG_API int tg_convert_memory(tg_context* ctx, const void* bytes, size_t size);

/* The last conversion's .ANS and its size in bytes; after a failure, a pointer to no bytes
 * and size 0. Valid until the next conversion or tg_free; size may be NULL. */
TG_API const unsigned char* tg_ans(const tg_context* ctx, size_t* size);
/* The last converted picture's size as its file gives it (a GIF's logical screen), before it
 * is brought down to the screen; TG_ERROR_NO_RESULT before a conversion has succeeded. */
TG_API int tg_picture_size(const tg_context* ctx, int* width, int* height);

/* An .ANS as a PNG, as a VGA text screen shows it (as `tesseragrapher render` draws it): the
 * last conversion's (tg_render_result), or any .ANS's bytes (tg_render_memory). The PNG is
 * then what tg_png gives, until the next render, conversion or tg_free. */
TG_API int tg_render_result(tg_context* ctx);
TG_API int tg_render_memory(tg_context* ctx, const void* ans, size_t size);
TG_API const unsigned char* tg_png(const tg_context* ctx, size_t* size);

/* The last failure on the context in words, as convert prints it after "file: "; "" after a
 * success. */
TG_API const char* tg_error(const tg_context* ctx);
/* What a code means, in words; "unknown error" for a number that is no code. */
TG_API const char* tg_strerror(int code);
/* The library's version, TG_VERSION of the library that runs. */
TG_API const char* tg_version(void);

#ifdef __cplusplus
}
#endif

#endif /* TESSERAGRAPHER_H */
