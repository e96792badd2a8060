#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace vestrel {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;
// Larger images are left to QImage, which refuses what it cannot hold.
constexpr int64_t kMostMappedBytes = int64_t{1} << 30;

struct Mapping {
    void* start;
    size_t length;
};

void unmapPixels(void* info) {
    auto* m = static_cast<Mapping*>(info);
    ::munmap(m->start, m->length);
    delete m;
}

// Whether the kernel maps memory that asks for it in large pages ("[always]" or "[madvise]"). Without
// them, ordinary memory of the allocator serves better: it may reuse the pages of an image freed before.
bool largePagesGiven() {
    static const bool given = [] {
        std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
        std::string modes;
        std::getline(f, modes);
        return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
    }();
    return given;
}

// Anonymous memory of `length` bytes (a multiple of kLargePage) that starts on a large-page boundary,
// so that every 2 MB of it can be one page; null when it cannot be had.
void* mapAligned(size_t length) {
    void* raw = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (base + kLargePage - 1) / kLargePage * kLargePage;
    const size_t head = start - base;
    if (head) ::munmap(raw, head);
    if (kLargePage - head) ::munmap(reinterpret_cast<void*>(start + length), kLargePage - head);
#ifdef MADV_HUGEPAGE
    // Advice only: when the kernel has no large page free at the first touch, it uses small ones.
    ::madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

}  // namespace

QImage newPixelImage(int width, int height) {
    const int64_t pixels = width > 0 && height > 0 ? int64_t{width} * height : 0;
    if (pixels < static_cast<int64_t>(kLargePage / 4) || pixels > kMostMappedBytes / 4 || !largePagesGiven())
        return QImage(width, height, QImage::Format_RGB32);
    const size_t length = (static_cast<size_t>(pixels) * 4 + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = mapAligned(length);
    if (!memory) return QImage(width, height, QImage::Format_RGB32);
    // The image and every copy that shares its pixels hold the mapping; the last one lets it go.
    auto* mapping = new Mapping{memory, length};
    QImage image(static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(width) * 4, QImage::Format_RGB32,
                 unmapPixels, mapping);
    if (image.isNull()) {
        unmapPixels(mapping);
        return QImage(width, height, QImage::Format_RGB32);
    }
    return image;
}

}  // namespace vestrel
