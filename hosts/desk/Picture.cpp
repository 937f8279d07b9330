#include "hosts/desk/Picture.h"

#include <cstdio>

namespace corvane::desk {

bool writePicture(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, const char* path) {
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    bool ok = std::fprintf(file, "P6\n%d %d\n255\n", static_cast<int>(width), static_cast<int>(height)) > 0;
    for (size_t i = 0; i < pixels.size() && ok; ++i) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(pixels[i] >> 16),
                                      static_cast<unsigned char>(pixels[i] >> 8), static_cast<unsigned char>(pixels[i])};
        ok = std::fwrite(rgb, 1, 3, file) == 3;
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(path);
    return ok;
}

}  // namespace corvane::desk
