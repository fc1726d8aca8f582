// Feeds arbitrary bytes to the JPEG reader; a decoded image must hold exactly width x height pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/graphics/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = Kivo::DecodeJPEG({data, size});
    if (image && (!Kivo::IsImageSizeAllowed(image->width, image->height) ||
                  image->bits.size() != size_t(image->width) * size_t(image->height)))
        std::abort();
    return 0;
}
