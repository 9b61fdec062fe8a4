// JPEG through libjpeg-turbo. libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the one function below that set the jump, across libjpeg's own
// frames only. That function holds nothing that needs destroying, and every buffer comes from
// libjpeg's pools, which jpeg_destroy_decompress frees.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

#include "pictures/input.h"

namespace pictures {
namespace {

// A progressive file's scans each pass over the whole picture; more than this many is no
// picture but a way to take time.
constexpr int maxScans = 500;
// A file read straight into one block of libjpeg's pool, 64 KB at a time: stdio hands a read
// that large over to the system without copying it through its own buffer, where libjpeg's
// stdio source asks for 4 KB at a time and has each copied.
constexpr size_t sourceBlock = size_t{64} << 10;
struct FileSource {
    jpeg_source_mgr manager; // first, so that libjpeg's pointer to it points to the source
    Input* input = nullptr;
    JOCTET* block = nullptr;
    bool started = false;
};

void initSource(j_decompress_ptr) {}

// As libjpeg's stdio source: an empty file is an error, a file that ends early ends in an EOI
// marker, with the warning that says it was cut.
boolean fillInput(j_decompress_ptr info) {
    static constexpr JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
    auto* source = reinterpret_cast<FileSource*>(info->src);
    size_t got = source->input->read(source->block, sourceBlock);
    if (got == 0) {
        if (!source->started) {
            ERREXIT(info, JERR_INPUT_EMPTY);
        }
        WARNMS(info, JWRN_JPEG_EOF);
        source->manager.next_input_byte = endOfImage;
        source->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    source->started = true;
    source->manager.next_input_byte = source->block;
    source->manager.bytes_in_buffer = got;
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
    jpeg_source_mgr& manager = *info->src;
    while (count > long(manager.bytes_in_buffer)) {
        count -= long(manager.bytes_in_buffer);
        fillInput(info);
    }
    if (count > 0) {
        manager.next_input_byte += count;
        manager.bytes_in_buffer -= size_t(count);
    }
}

void termSource(j_decompress_ptr) {}

void useFileSource(j_decompress_ptr info, FileSource& source, Input& input) {
    source.input = &input;
    source.block = static_cast<JOCTET*>((*info->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sourceBlock));
    source.manager.init_source = initSource;
    source.manager.fill_input_buffer = fillInput;
    source.manager.skip_input_data = skipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = termSource;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    info->src = &source.manager;
}

struct Trap {
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it points to the trap
    std::jmp_buf jump;
    int errorCode = 0;
    bool tooManyScans = false;
    bool cut = false; // a warning that the data ended or broke off
};

struct Reading {
    jpeg_decompress_struct info{};
    Trap trap;
    jpeg_progress_mgr progress{};
    FileSource source{};
};

[[noreturn]] void errorExit(j_common_ptr info) {
    auto* trap = reinterpret_cast<Trap*>(info->err);
    trap->errorCode = info->err->msg_code;
    std::longjmp(trap->jump, 1);
}

// Warnings (level -1) are noted, never printed; traces are dropped.
void emitMessage(j_common_ptr info, int level) {
    if (level >= 0) {
        return;
    }
    auto* trap = reinterpret_cast<Trap*>(info->err);
    int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC) {
        trap->cut = true;
    }
}

void outputMessage(j_common_ptr) {}

void watchScans(j_common_ptr common) {
    if (!common->is_decompressor) {
        return;
    }
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > maxScans) {
        auto* trap = reinterpret_cast<Trap*>(common->err);
        trap->tooManyScans = true;
        std::longjmp(trap->jump, 1);
    }
}

Fault faultOf(const Trap& trap) {
    if (trap.tooManyScans) {
        return Fault::tooLarge;
    }
    switch (trap.errorCode) {
    case JERR_OUT_OF_MEMORY:
        return Fault::noMemory;
    case JERR_NO_BACKING_STORE:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
        return Fault::tooLarge;
    case JERR_BAD_PRECISION:
    case JERR_ARITH_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
    case JERR_CCIR601_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
        return Fault::unsupported;
    case JERR_NO_SOI:
        return Fault::notPicture;
    case JERR_FILE_READ:
        return Fault::cannotOpen;
    default:
        return Fault::damaged;
    }
}

// The scale, in eighths, that brings the picture down the most while it still covers wanted.
int eighthsFor(j_decompress_ptr info, Size wanted) {
    if (wanted.width <= 0 && wanted.height <= 0) {
        return 8;
    }
    for (int eighths : {1, 2, 4}) {
        info->scale_num = static_cast<unsigned>(eighths);
        info->scale_denom = 8;
        jpeg_calc_output_dimensions(info);
        if (int(info->output_width) >= wanted.width && int(info->output_height) >= wanted.height) {
            return eighths;
        }
    }
    return 8;
}

// Inverted CMYK, as Adobe's programs write it (nearly every CMYK JPEG): red is C x K / 255.
void cmykToRgb(const JSAMPLE* from, uint8_t* to, int width) {
    for (int x = 0; x < width; ++x, from += 4, to += 3) {
        to[0] = ontoBlack(from[0], from[3]);
        to[1] = ontoBlack(from[1], from[3]);
        to[2] = ontoBlack(from[2], from[3]);
    }
}

// Everything that libjpeg may jump out of. Nothing here needs destroying.
Fault decode(Reading& reading, Input& input, Delivery& sink) {
    j_decompress_ptr info = &reading.info;
    if (setjmp(reading.trap.jump) != 0) {
        return faultOf(reading.trap);
    }
    jpeg_create_decompress(info);
    // Everything libjpeg holds, the coefficients of a picture held whole (progressive or
    // multi-scan) above all, stays within the file's budget: past it libjpeg would need a
    // backing store, which this build has not, and stops with JERR_NO_BACKING_STORE.
    info->mem->max_memory_to_use = long(readingBudget(input));
    reading.progress.progress_monitor = watchScans;
    info->progress = &reading.progress;
    if (input.file != nullptr) {
        useFileSource(info, reading.source, input);
    } else {
        jpeg_mem_src(info, input.data, static_cast<unsigned long>(input.size));
    }
    jpeg_read_header(info, TRUE);
    bool whole = info->progressive_mode || jpeg_has_multiple_scans(info);
    Fault size = checkSize(info->image_width, info->image_height,
                           whole ? wholePixelLimit : streamedPixelLimit);
    if (size != Fault::none) {
        return size;
    }
    bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    int eighths =
        eighthsFor(info, sink.sink.wantedSize({int(info->image_width), int(info->image_height)}));
    info->scale_num = static_cast<unsigned>(eighths);
    info->scale_denom = 8;
    jpeg_start_decompress(info);
    if (reading.trap.cut) {
        return Fault::damaged;
    }
    PictureInfo picture;
    picture.format = Format::jpeg;
    picture.width = static_cast<int>(info->output_width);
    picture.height = static_cast<int>(info->output_height);
    picture.fileWidth = static_cast<int>(info->image_width);
    picture.fileHeight = static_cast<int>(info->image_height);
    JSAMPARRAY decoded = (*info->mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
        info->output_width * static_cast<JDIMENSION>(info->output_components), 1);
    JSAMPARRAY converted = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info),
                                                      JPOOL_IMAGE, info->output_width * 3, 1);
    if (!sink.begin(picture)) {
        return Fault::none;
    }
    while (info->output_scanline < info->output_height) {
        int y = static_cast<int>(info->output_scanline);
        if (jpeg_read_scanlines(info, decoded, 1) != 1) {
            return Fault::damaged;
        }
        if (reading.trap.cut) {
            return Fault::damaged;
        }
        const uint8_t* row = decoded[0];
        if (cmyk) {
            cmykToRgb(decoded[0], converted[0], picture.width);
            row = converted[0];
        }
        if (!sink.row(y, row)) {
            return Fault::none;
        }
    }
    jpeg_finish_decompress(info);
    return reading.trap.cut ? Fault::damaged : Fault::none;
}

} // namespace

Fault readJpeg(Input& input, RowSink& rowSink) {
    Delivery sink{rowSink};
    Reading reading;
    reading.info.err = jpeg_std_error(&reading.trap.manager);
    reading.trap.manager.error_exit = errorExit;
    reading.trap.manager.emit_message = emitMessage;
    reading.trap.manager.output_message = outputMessage;
    Fault fault = decode(reading, input, sink);
    jpeg_destroy_decompress(&reading.info);
    return fault;
}

} // namespace pictures
