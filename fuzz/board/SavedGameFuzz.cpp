// Feeds arbitrary bytes to the saved-game reader: a file it accepts reads into a board that plays
// on without harm and saves again to a file it accepts; one it refuses says why.
#include "game/board/Board.h"
#include "game/board/RandomSource.h"
#include "game/board/SaveFile.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

class FuzzHost : public GameHost {
public:
    explicit FuzzHost(int type) : type(type) {}
    RandomSource& Random() override { return random; }
    int GameType() const override { return type; }
    bool ExpertMode() const override { return false; }

private:
    RandomSource random{7};
    int type;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    const std::optional<int32_t> type = CheckSavedGame(bytes, error);
    Check(type.has_value() == error.empty());
    if (!type) {
        return 0;
    }
    FuzzHost host(*type);
    Board board(host);
    board.NewGame();
    Check(ReadSavedGame(board, bytes).empty());
    for (int tick = 0; tick < 60; ++tick) {
        board.Tick();
    }
    const std::vector<uint8_t> again = SavedGameBytes(board, *type);
    Check(CheckSavedGame(again, error) == type);
    return 0;
}
