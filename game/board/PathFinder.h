#pragma once

#include "game/board/Coordinates.h"

#include <array>
#include <vector>

class PlayField;

// Pieces of a shown route: the shape drawn in a cell of the route.
enum RoutePiece {
    PIECE_END = 0,
    PIECE_HORIZONTAL = 1,
    PIECE_VERTICAL = 2,
    PIECE_BOTTOM_LEFT = 3,
    PIECE_BOTTOM_RIGHT = 4,
    PIECE_TOP_LEFT = 5,
    PIECE_TOP_RIGHT = 6,
};

// Direction of arrival at a route's last cell.
enum RouteArrow { ARROW_NONE = 0, ARROW_UP = 1, ARROW_DOWN = 2, ARROW_LEFT = 3, ARROW_RIGHT = 4 };

// One cell of a route after the start cell.
struct RouteSegment {
    int x = 0;
    int y = 0;
    int piece = PIECE_END;
    int arrow = ARROW_NONE;
    bool operator==(const RouteSegment&) const = default;
};

// Finds the cheapest route along rows and columns through free cells; a route costs one per cell
// entered plus one per straight segment, so straight routes beat routes with turns.
class PathFinder {
public:
    static constexpr int MAX_TURNS = 50;

    explicit PathFinder(PlayField& field) : field(field) {}

    // Whether (toX, toY) can be reached from (fromX, fromY) with at most maxTurns turns. With
    // wantTurns the whole search runs and fills bestTurns, bestTurnCount and bestCost.
    bool FindRoute(int fromX, int fromY, int toX, int toY, bool wantTurns, int maxTurns);

    // Rebuilds the shown route to (toX, toY); it stays empty when there is no route or the
    // destination is not legal. Returns whether a route is shown.
    bool PreviewRoute(int fromX, int fromY, int toX, int toY);

    void ClearPreview() { preview.clear(); }

    std::vector<RouteSegment> preview;
    std::array<GridCell, MAX_TURNS + 1> bestTurns{};
    std::array<int, 72> cost{};
    int bestTurnCount = -1;
    int bestCost = 100000;
    int visits = 0;

private:
    bool Search(int x, int y, int atCost, int depth);
    [[nodiscard]] int OptimalCost(int fromX, int fromY) const;
    [[nodiscard]] int LeastFurtherCost(int x, int y) const;
    [[nodiscard]] bool Blocks(int x, int y) const;
    [[nodiscard]] bool LegalDestination(int x, int y) const;
    void BuildSegments(int fromX, int fromY);

    PlayField& field;
    std::array<GridCell, MAX_TURNS + 1> turns{};
    int destX = 0, destY = 0;
    bool wantTurns = false;
    int maxTurns = 0;
    int optimalCost = 0;
    std::array<bool, 72> blocked{};
};
