// Feeds arbitrary bytes to the descriptor reader and tokenizer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/fonts/DescriptorReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)Kivo::ReadDescriptorStatements(text, [](const std::string& statement, int) {
        Kivo::ListDataElement top;
        return Kivo::TokenizeStatement(statement, top) == Kivo::TokenizeResult::OK;
    });
    return 0;
}
