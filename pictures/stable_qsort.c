/* qsort as glibc's sorts (a merge sort: elements that compare equal keep their order), for the
   libraries built for the web whose output depends on the order of equal elements (the palette
   libimagequant sorts by popularity). emscripten's C library sorts otherwise. */
#include <stdlib.h>
#include <string.h>

static void merge_sort(char* base, char* spare, size_t count, size_t size,
                       int (*compare)(const void*, const void*)) {
    if (count < 2) return;
    size_t half = count / 2;
    merge_sort(base, spare, half, size, compare);
    merge_sort(base + half * size, spare, count - half, size, compare);
    char *left = base, *right = base + half * size, *end = base + count * size, *out = spare;
    char* middle = right;
    while (left < middle && right < end) {
        if (compare(left, right) <= 0) {
            memcpy(out, left, size);
            left += size;
        } else {
            memcpy(out, right, size);
            right += size;
        }
        out += size;
    }
    memcpy(out, left, (size_t)(middle - left));
    out += middle - left;
    memcpy(out, right, (size_t)(end - right));
    memcpy(base, spare, count * size);
}

void tg_stable_qsort(void* base, size_t count, size_t size,
                     int (*compare)(const void*, const void*)) {
    char* spare = malloc(count * size + 1);
    if (spare == NULL) {
        /* No room for the merge: insertion by swaps, as stable, slower. */
        char* bytes = base;
        for (size_t i = 1; i < count; ++i) {
            for (size_t j = i; j > 0 && compare(bytes + (j - 1) * size, bytes + j * size) > 0; --j) {
                for (size_t k = 0; k < size; ++k) {
                    char t = bytes[(j - 1) * size + k];
                    bytes[(j - 1) * size + k] = bytes[j * size + k];
                    bytes[j * size + k] = t;
                }
            }
        }
        return;
    }
    merge_sort(base, spare, count, size, compare);
    free(spare);
}
