// The WebP, through libwebp: any bytes as a whole file, read whole and stopped early. Every
// reading, whatever its end, keeps to the reading budget of pictures/pictures.h: what the
// reader and libwebp allocate at once, counted through the sanitizer's allocation hooks, is
// no more than the budget of a file of that size and what is allowed beside it (the file as
// the incremental decoder copies it in, and libwebp's rows and tables).
#include "fuzz/picture_checks.h"

#include <sanitizer/allocator_interface.h>

namespace {

int64_t heldNow = 0, heldMost = 0;
bool watching = false;

void noteAllocation(const volatile void*, size_t size) {
    if (watching) {
        heldNow += int64_t(size);
        heldMost = heldNow > heldMost ? heldNow : heldMost;
    }
}

void noteRelease(const volatile void* pointer) {
    if (watching) {
        heldNow -= int64_t(__sanitizer_get_allocated_size(const_cast<const void*>(pointer)));
    }
}

// Beside the budget: the copy of the file, and libwebp's rows of the widest picture (a lossy
// picture's macroblock rows and cache, a lossless one's rows of sixteen pixels and its
// Huffman tables), which a picture of any height takes alike.
constexpr int64_t besideTheBudget = int64_t{6} << 20;

pictures::Fault readWithinBudget(pictures::Input& input, pictures::RowSink& sink) {
    heldNow = heldMost = 0;
    watching = true;
    pictures::Fault fault = pictures::readWebp(input, sink);
    watching = false;
    require(heldMost <=
            pictures::memoryBudget(int64_t(input.size)) + 2 * int64_t(input.size) + besideTheBudget);
    return fault;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteRelease);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzReader(readWithinBudget, data, size);
    return 0;
}
