// Feeds arbitrary bytes to the descriptor loader: reader, tokenizer and every command, with every
// image name answered by a small blank image.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/fonts/FontData.h"
#include "framework/graphics/MemoryImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Kivo::FontEnvironment env;
    env.showFatalError = [](const std::string&) {};
    env.loadImage = [](const std::filesystem::path&,
                       const std::string& name) -> std::unique_ptr<Kivo::Image> {
        if (name.empty())
            return nullptr;
        return std::make_unique<Kivo::MemoryImage>(64, 32);
    };
    Kivo::FontData font;
    (void)font.LoadFromText(env, "fuzz.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
