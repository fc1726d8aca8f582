#pragma once

// The rules' two coordinate spaces: grid cells (column, row) and play-field pixels, whose origin is
// the top-left corner of cell (0, 0). Where the field sits on the screen is the board widget's
// business (BoardLayout.h); nothing in the rules knows it.

constexpr int GRID_COLUMNS = 9;
constexpr int GRID_ROWS = 8;
constexpr int GRID_CELLS = GRID_COLUMNS * GRID_ROWS;
constexpr int CELL_SIZE = 50;
constexpr int FIELD_WIDTH = GRID_COLUMNS * CELL_SIZE;
constexpr int FIELD_HEIGHT = GRID_ROWS * CELL_SIZE;

// A grid cell by column and row; cells outside the grid are allowed and tested with InsideGrid.
struct GridCell {
    int x = 0;
    int y = 0;
    bool operator==(const GridCell&) const = default;
};

// A position in play-field pixels.
struct FieldPoint {
    int x = 0;
    int y = 0;
    bool operator==(const FieldPoint&) const = default;
};

// Cell arrays are column-major: index = x * 8 + y.
[[nodiscard]] constexpr int CellIndex(int x, int y) {
    return x * GRID_ROWS + y;
}
[[nodiscard]] constexpr bool InsideGrid(int x, int y) {
    return x >= 0 && x < GRID_COLUMNS && y >= 0 && y < GRID_ROWS;
}
// The centre of a cell in play-field pixels.
[[nodiscard]] constexpr FieldPoint CellToPixel(int x, int y) {
    return {CELL_SIZE * x + CELL_SIZE / 2, CELL_SIZE * y + CELL_SIZE / 2};
}
// The cell holding a play-field pixel; points left of or above the field give negative cells.
[[nodiscard]] constexpr GridCell PixelToCell(int px, int py) {
    // Floor division, so that a point just left of or above the field is not taken for column or
    // row 0.
    auto cell = [](int v) { return v >= 0 ? v / CELL_SIZE : -((-v + CELL_SIZE - 1) / CELL_SIZE); };
    return {cell(px), cell(py)};
}
