// The C face (tesseragrapher.h) on the load entry and the pipeline: a context holds the
// settings, one conversion's working state and the last results, and each call's words.
#include "library/face.h"

#include "ansiview/render.h"
#include "ansiview/sauce.h"
#include "ground/command_line.h"
#include "library/load.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

// Compared by content while compiling, so a header and program that disagree stop the build.
static_assert(std::string_view(TG_VERSION) == programVersion,
              "the header's version is the program's");

// Settings stay from one conversion to the next, while the results are replaced. tg_ans, tg_png
// and tg_error hand out pointers into the strings held here, so such a pointer is good only until
// a call changes that string or tg_free ends the context.
struct tg_context {
    View view;
    Placement placement;
    bool sauce = false;
    SauceFields sauceFields;
    bool sauceToday = true; // the record's date is the day of each conversion
    // Made at the first conversion and started again for each one after it.
    std::unique_ptr<Conversion> conversion;
    // Set only once a conversion has fully succeeded. It also guards `conversion`, which is null
    // before the first one and which tg_picture_size follows without a check of its own.
    bool converted = false;
    std::string ans;
    std::string png;
    std::string why; // the last failure's words, for tg_error
};

namespace {

// Gives an empty result an address, so that callers get a non-null pointer with size 0.
const unsigned char noBytes[1] = {0};

// The switch has no default, which lets a compiler warn when a fault is added without a code; the
// return after it covers a value outside the enumeration.
int errorCodeOf(LoadFault fault) {
    switch (fault) {
    case LoadFault::none:
        return TG_OK;
    case LoadFault::cannotOpen:
        return TG_ERROR_OPEN;
    case LoadFault::notPicture:
        return TG_ERROR_NOT_PICTURE;
    case LoadFault::damaged:
        return TG_ERROR_DAMAGED;
    case LoadFault::tooLarge:
        return TG_ERROR_TOO_LARGE;
    case LoadFault::unsupported:
        return TG_ERROR_UNSUPPORTED;
    case LoadFault::noMemory:
        return TG_ERROR_NO_MEMORY;
    case LoadFault::contradiction:
        return TG_ERROR_INTERNAL;
    }
    return TG_ERROR_INTERNAL;
}

// Every call's end: the words kept for tg_error, the code given back.
int answer(tg_context* ctx, int code, std::string why = {}) {
    // Success wipes the words of an earlier failure, so tg_error is then an empty string.
    ctx->why = code == TG_OK ? std::string() : std::move(why);
    return code;
}

// The setters call this before they store anything, so a refused value leaves the setting as it
// was.
int badArgument(tg_context* ctx, const char* why) {
    return answer(ctx, TG_ERROR_ARGUMENT, why);
}

// A date the record can hold: eight digits.
bool isSauceDate(const char* date) {
    // The length is settled first, so the loop reads exactly eight characters. Only digits are
    // checked, not the calendar: "20241399" passes.
    if (std::strlen(date) != 8)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (date[i] < '0' || date[i] > '9')
            return false;
    }
    return true;
}

// Loads the source into the working state, encodes the window of the view into `ans`, then adds
// the SAUCE record if one is set. Both convert calls end here.
int convert(tg_context* ctx, const PictureSource& source) {
    // The old results go before anything can fail, so a failed conversion leaves none behind, the
    // rendered image included.
    ctx->ans.clear();
    ctx->png.clear();
    ctx->converted = false;
    // When making it fails the pointer stays null, and the next conversion tries again.
    if (ctx->conversion == nullptr) {
        ctx->conversion = Conversion::make();
        if (ctx->conversion == nullptr)
            return answer(ctx, TG_ERROR_NO_MEMORY, "out of memory");
    } else {
        ctx->conversion->restart();
    }
    LoadReport load = loadPicture(source, *ctx->conversion, ctx->placement);
    if (!load.ok)
        return answer(ctx, errorCodeOf(load.fault), load.why);
    FileReport report = encodePictureBytes(ctx->conversion->picture, windowOf(ctx->view), ctx->ans);
    if (report.outcome != FileOutcome::done) {
        // The encoder may have stopped after some lines; the part it wrote must not be taken for a
        // result.
        ctx->ans.clear();
        return answer(ctx, TG_ERROR_INTERNAL, report.why);
    }
    if (ctx->sauce) {
        // A copy, so that the line count and today's date belong to this conversion alone and the
        // caller's fields stay as set.
        SauceFields fields = ctx->sauceFields;
        fields.lines = ctx->view.lines;
        if (ctx->sauceToday)
            fields.date = sauceDateToday();
        ctx->ans = withSauce(ctx->ans, fields);
    }
    ctx->converted = true;
    return answer(ctx, TG_OK);
}

// Builds the image apart and moves it in only when complete; a failure drops the previous image
// too. It leaves `ans` and `converted` alone, so the text may be a view of the context's own
// result.
int render(tg_context* ctx, std::string_view ans) {
    std::string why, png;
    if (!renderAnsiToPngBytes(ans, PictureRenderOptions{}, png, why)) {
        ctx->png.clear();
        return answer(ctx, TG_ERROR_TOO_LARGE, why);
    }
    ctx->png = std::move(png);
    return answer(ctx, TG_OK);
}

const unsigned char* bytesOf(const std::string& bytes, size_t* size) {
    if (size != nullptr)
        *size = bytes.size();
    return bytes.empty() ? noBytes : reinterpret_cast<const unsigned char*>(bytes.data());
}

} // namespace

// The clear is needed because a moved-from string may hold anything. With `converted` false,
// tg_picture_size and tg_render_result answer TG_ERROR_NO_RESULT until the next successful
// conversion.
std::string takeAns(tg_context* ctx) {
    std::string ans = std::move(ctx->ans);
    ctx->ans.clear();
    ctx->converted = false;
    return ans;
}

extern "C" {

// Gives null rather than throwing when there is no memory for the context, since an exception
// should not reach a C caller.
tg_context* tg_new(void) {
    return new (std::nothrow) tg_context;
}

// Null is allowed, as delete ignores it.
void tg_free(tg_context* ctx) {
    delete ctx;
}

int tg_set_zoom(tg_context* ctx, int zoom) {
    if (ctx == nullptr)
        return TG_ERROR_ARGUMENT;
    if (zoom < 1 || zoom > 4)
        return badArgument(ctx, "a zoom is 1, 2, 3 or 4");
    ctx->view.zoom = int16_t(zoom);
    return answer(ctx, TG_OK);
}

int tg_set_lines(tg_context* ctx, int lines) {
    if (ctx == nullptr)
        return TG_ERROR_ARGUMENT;
    if (lines != 50 && lines != 25)
        return badArgument(ctx, "the lines are 50 or 25");
    ctx->view.lines = int16_t(lines);
    return answer(ctx, TG_OK);
}

int tg_set_centre(tg_context* ctx, int x, int y) {
    if (ctx == nullptr)
        return TG_ERROR_ARGUMENT;
    // The pair -1, -1 brings back the default centre, so it is taken before the range check. A
    // single -1, as in -1, 100, is refused.
    if (x == -1 && y == -1) {
        x = View{}.centreX;
        y = View{}.centreY;
    }
    if (x < 0 || x > 319 || y < 0 || y > 199)
        return badArgument(ctx, "a centre is X,Y with X 0..319 and Y 0..199");
    ctx->view.centreX = int16_t(x);
    ctx->view.centreY = int16_t(y);
    return answer(ctx, TG_OK);
}

int tg_set_placement(tg_context* ctx, int placement) {
    if (ctx == nullptr)
        return TG_ERROR_ARGUMENT;
    // Any bit outside the two flags is refused; 0 passes and turns both off.
    if ((placement & ~(TG_PLACE_FIT | TG_PLACE_MIDDLE)) != 0)
        return badArgument(ctx, "a placement is TG_PLACE_FIT and TG_PLACE_MIDDLE or none");
    ctx->placement.fit = (placement & TG_PLACE_FIT) != 0;
    ctx->placement.middle = (placement & TG_PLACE_MIDDLE) != 0;
    return answer(ctx, TG_OK);
}

int tg_set_sauce(tg_context* ctx, const char* title, const char* author, const char* group,
                 const char* date) {
    if (ctx == nullptr)
        return TG_ERROR_ARGUMENT;
    // Checked before anything is stored, and even when a null title is about to turn the record
    // off.
    if (date != nullptr && !isSauceDate(date))
        return badArgument(ctx, "a SAUCE date is CCYYMMDD");
    // A null title turns the record off. Each accepted call starts from empty fields, so nothing
    // from an earlier title, author or group lingers.
    ctx->sauce = title != nullptr;
    ctx->sauceFields = {};
    if (title != nullptr) {
        ctx->sauceFields.title = title;
        ctx->sauceFields.author = author != nullptr ? author : "";
        ctx->sauceFields.group = group != nullptr ? group : "";
    }
    // Without a date, convert fills in the day at each conversion rather than the day of this
    // call.
    ctx->sauceToday = date == nullptr;
    if (date != nullptr)
        ctx->sauceFields.date = date;
    return answer(ctx, TG_OK);
}

int tg_convert_file(tg_context* ctx, const char* path) {
    if (ctx == nullptr)
        return TG_ERROR_ARGUMENT;
    if (path == nullptr)
        return badArgument(ctx, "no file name");
    PictureSource source;
    source.path = path;
    return convert(ctx, source);
}

// Null with size 0 is accepted as empty input and goes to the loader, which decides the answer;
// null with a size is refused here, with the last results kept.
int tg_convert_memory(tg_context* ctx, const void* bytes, size_t size) {
    if (ctx == nullptr)
        return TG_ERROR_ARGUMENT;
    if (bytes == nullptr && size > 0)
        return badArgument(ctx, "no bytes");
    PictureSource source;
    source.bytes = static_cast<const uint8_t*>(bytes);
    source.size = bytes == nullptr ? 0 : size;
    return convert(ctx, source);
}

// Before a conversion, or after a failed one, this gives size 0 and a non-null pointer. The
// context is const, so the words for tg_error do not change.
const unsigned char* tg_ans(const tg_context* ctx, size_t* size) {
    if (ctx == nullptr) {
        if (size != nullptr)
            *size = 0;
        return noBytes;
    }
    return bytesOf(ctx->ans, size);
}

int tg_picture_size(const tg_context* ctx, int* width, int* height) {
    if (ctx == nullptr)
        return TG_ERROR_ARGUMENT;
    // Answers with the code alone: the const context cannot record words, so tg_error still tells
    // of an earlier call.
    if (!ctx->converted)
        return TG_ERROR_NO_RESULT;
    if (width != nullptr)
        *width = ctx->conversion->width;
    if (height != nullptr)
        *height = ctx->conversion->height;
    return TG_OK;
}

int tg_render_result(tg_context* ctx) {
    if (ctx == nullptr)
        return TG_ERROR_ARGUMENT;
    if (!ctx->converted)
        return answer(ctx, TG_ERROR_NO_RESULT, "no conversion has succeeded");
    // Renders the bytes as tg_ans gives them, with the SAUCE record if one was added. A failure
    // here costs the image but not the conversion.
    return render(ctx, ctx->ans);
}

int tg_render_memory(tg_context* ctx, const void* ans, size_t size) {
    if (ctx == nullptr)
        return TG_ERROR_ARGUMENT;
    if (ans == nullptr && size > 0)
        return badArgument(ctx, "no bytes");
    return render(ctx, std::string_view(static_cast<const char*>(ans), ans == nullptr ? 0 : size));
}

const unsigned char* tg_png(const tg_context* ctx, size_t* size) {
    if (ctx == nullptr) {
        if (size != nullptr)
            *size = 0;
        return noBytes;
    }
    return bytesOf(ctx->png, size);
}

// The words are those of the last call that recorded an answer, and the pointer lasts only until
// the next such call.
const char* tg_error(const tg_context* ctx) {
    return ctx == nullptr ? "no context" : ctx->why.c_str();
}

// Needs no context, and its strings are literals that last as long as the program.
const char* tg_strerror(int code) {
    switch (code) {
    case TG_OK:
        return "success";
    case TG_ERROR_ARGUMENT:
        return "invalid argument";
    case TG_ERROR_NO_MEMORY:
        return "out of memory";
    case TG_ERROR_OPEN:
        return "cannot open or read the file";
    case TG_ERROR_NOT_PICTURE:
        return "not a picture file";
    case TG_ERROR_DAMAGED:
        return "damaged or cut picture file";
    case TG_ERROR_TOO_LARGE:
        return "picture too large";
    case TG_ERROR_UNSUPPORTED:
        return "kind of picture not supported";
    case TG_ERROR_NO_RESULT:
        return "no result yet";
    case TG_ERROR_INTERNAL:
        return "internal error";
    default:
        return "unknown error";
    }
}

const char* tg_version(void) {
    return programVersion;
}

} // extern "C"
