#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Where the generator writes: the data tree and, beside it, the review files.
namespace Datagen {

class Output {
public:
    // An empty review folder means no review files are made.
    Output(std::filesystem::path dataRoot, std::filesystem::path reviewRoot)
        : data(std::move(dataRoot)), review(std::move(reviewRoot)) {}
    bool ReviewWanted() const { return !review.empty(); }
    // Writes a file below the data tree ("images/atoms.png"); false (with a message) on failure.
    [[nodiscard]] bool Data(const std::string& relative, const std::vector<uint8_t>& bytes);
    [[nodiscard]] bool Review(const std::string& relative, const std::vector<uint8_t>& bytes);
    const std::filesystem::path& DataRoot() const { return data; }

private:
    static bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
    std::filesystem::path data, review;
};

} // namespace Datagen
