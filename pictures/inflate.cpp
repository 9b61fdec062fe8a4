// The zlib calls of the PNG reader's libspng, answered by ISA-L. libspng is built here with
// zlib's Z_PREFIX, so it calls z_inflate, z_crc32 and the rest by those names, which only this
// file defines: the seam is the reader's own build, not the order in which libraries are
// linked, and everything else in the program that uses zlib keeps zlib. isal_inflate inflates
// a photograph's IDAT in well under half zlib's time, and checks the stream's Adler-32 as zlib
// does; the chunks' CRCs are ISA-L's too. Neither libspng nor libpng (which the PNG decoders'
// benchmark builds on this layer too) compresses when it reads, so their writing calls, and
// the Adler-32 only libpng's writer takes, are handed to zlib unchanged.
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <new>
#include <zlib.h>

namespace {

// What a stream of this layer holds, behind z_stream's state pointer.
struct Inflater {
    inflate_state isal;
    bool validate = true; // an Adler-32 that does not match fails the stream
};

Inflater* inflaterOf(z_streamp stream) {
    return reinterpret_cast<Inflater*>(stream->state);
}

void* allocate(z_streamp stream, size_t bytes) {
    if (stream->zalloc != nullptr) {
        return stream->zalloc(stream->opaque, 1, uInt(bytes));
    }
    return ::operator new(bytes, std::nothrow);
}

void release(z_streamp stream, void* block) {
    if (stream->zfree != nullptr) {
        stream->zfree(stream->opaque, block);
    } else {
        ::operator delete(block, std::nothrow);
    }
}

// The zlib wrapper only, the one PNG uses; 0 takes the window the stream's header names, as
// ISA-L always does.
bool zlibWindow(int windowBits) {
    return windowBits == 0 || (windowBits >= 8 && windowBits <= MAX_WBITS);
}

} // namespace

extern "C" {

int z_inflateInit2_(z_streamp stream, int windowBits, const char*, int structSize) {
    if (stream == nullptr || structSize != int(sizeof(z_stream)) || !zlibWindow(windowBits)) {
        return Z_STREAM_ERROR;
    }
    void* block = allocate(stream, sizeof(Inflater));
    if (block == nullptr) {
        return Z_MEM_ERROR;
    }
    auto* inflater = new (block) Inflater;
    isal_inflate_init(&inflater->isal);
    inflater->isal.crc_flag = ISAL_ZLIB;
    stream->state = reinterpret_cast<internal_state*>(inflater);
    stream->total_in = stream->total_out = 0;
    stream->msg = nullptr;
    return Z_OK;
}

// A stream begun again, for the next zlib stream (libpng's ancillary chunks and IDAT).
int z_inflateReset2(z_streamp stream, int windowBits) {
    if (stream == nullptr || stream->state == nullptr || !zlibWindow(windowBits)) {
        return Z_STREAM_ERROR;
    }
    Inflater& inflater = *inflaterOf(stream);
    inflater.validate = true;
    inflate_state& isal = inflater.isal;
    isal_inflate_reset(&isal);
    isal.crc_flag = ISAL_ZLIB;
    stream->total_in = stream->total_out = 0;
    stream->msg = nullptr;
    return Z_OK;
}

int z_inflateReset(z_streamp stream) {
    return z_inflateReset2(stream, MAX_WBITS);
}

int z_inflateValidate(z_streamp stream, int check) {
    if (stream == nullptr || stream->state == nullptr) {
        return Z_STREAM_ERROR;
    }
    inflaterOf(stream)->validate = check != 0;
    return Z_OK;
}

// Unlike zlib, which takes input only as far as the output needs it, ISA-L takes all it is
// given and holds what it decoded beyond the output: a caller must call again while its output
// was filled, whether or not input is left (libspng does; libpng reads the next IDAT first,
// which its benchmark's wrapper allows for).
//
// zlib's answers: Z_STREAM_END once the stream and its checksum are read, Z_OK after any
// progress, Z_BUF_ERROR when no byte could be taken or given (libspng then reads the next
// IDAT), Z_DATA_ERROR for a damaged stream or a wrong checksum.
int z_inflate(z_streamp stream, int) {
    if (stream == nullptr || stream->state == nullptr) {
        return Z_STREAM_ERROR;
    }
    Inflater& inflater = *inflaterOf(stream);
    inflate_state& isal = inflater.isal;
    if (isal.block_state == ISAL_BLOCK_FINISH) {
        return Z_STREAM_END;
    }
    isal.next_in = const_cast<uint8_t*>(stream->next_in);
    isal.avail_in = stream->avail_in;
    isal.next_out = stream->next_out;
    isal.avail_out = stream->avail_out;
    int result = isal_inflate(&isal);
    uInt taken = stream->avail_in - isal.avail_in;
    uInt given = stream->avail_out - isal.avail_out;
    stream->next_in = isal.next_in;
    stream->avail_in = isal.avail_in;
    stream->next_out = isal.next_out;
    stream->avail_out = isal.avail_out;
    stream->total_in += taken;
    stream->total_out += given;
    // Without validation (the fuzzing build) a wrong Adler-32 at the stream's end ends it;
    // a wrong header check, before the last block, is still a damaged stream.
    if (result == ISAL_INCORRECT_CHECKSUM && !inflater.validate && isal.bfinal != 0) {
        isal.block_state = ISAL_BLOCK_FINISH;
        return Z_STREAM_END;
    }
    if (result == ISAL_NEED_DICT) {
        return Z_NEED_DICT;
    }
    if (result < 0) {
        stream->msg = const_cast<char*>("invalid deflate stream");
        return Z_DATA_ERROR;
    }
    if (isal.block_state == ISAL_BLOCK_FINISH) {
        return Z_STREAM_END;
    }
    return taken != 0 || given != 0 ? Z_OK : Z_BUF_ERROR;
}

int z_inflateEnd(z_streamp stream) {
    if (stream == nullptr || stream->state == nullptr) {
        return Z_STREAM_ERROR;
    }
    Inflater* inflater = inflaterOf(stream);
    inflater->~Inflater();
    release(stream, inflater);
    stream->state = nullptr;
    return Z_OK;
}

uLong z_crc32(uLong crc, const Bytef* bytes, uInt length) {
    if (bytes == nullptr) {
        return 0;
    }
    return crc32_gzip_refl(uint32_t(crc), bytes, length);
}

uLong z_adler32(uLong adler, const Bytef* bytes, uInt length) {
    return adler32(adler, bytes, length);
}

int z_deflateInit2_(z_streamp stream, int level, int method, int windowBits, int memLevel,
                    int strategy, const char* version, int structSize) {
    return deflateInit2_(stream, level, method, windowBits, memLevel, strategy, version,
                         structSize);
}

int z_deflate(z_streamp stream, int flush) {
    return deflate(stream, flush);
}

int z_deflateReset(z_streamp stream) {
    return deflateReset(stream);
}

int z_deflateEnd(z_streamp stream) {
    return deflateEnd(stream);
}

uLong z_deflateBound(z_streamp stream, uLong sourceLength) {
    return deflateBound(stream, sourceLength);
}

int z_compress2(Bytef* into, uLongf* intoLength, const Bytef* from, uLong fromLength, int level) {
    return compress2(into, intoLength, from, fromLength, level);
}

uLong z_compressBound(uLong sourceLength) {
    return compressBound(sourceLength);
}

} // extern "C"
