/*
 * Turns a byte buffer into a file on disk, creating missing parent folders on the way and
 * reporting failure through a false return.
 */
#include "tools/datagen/Output.h"

#include <cstdio>
#include <fstream>

namespace Datagen {

bool Output::Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    // Tested only after the close, which flushes buffered bytes, so a full disk or a folder that
    // could not be created shows up here.
    if (!out) {
        std::fprintf(stderr, "datagen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

bool Output::Data(const std::string& relative, const std::vector<uint8_t>& bytes) {
    return Write(data / relative, bytes);
}

bool Output::Review(const std::string& relative, const std::vector<uint8_t>& bytes) {
    return !ReviewWanted() || Write(review / relative, bytes);
}

} // namespace Datagen
