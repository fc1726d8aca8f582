#include "game/board/PathFinder.h"

#include "game/board/PlayField.h"

#include <algorithm>

namespace {

constexpr int DIRECTIONS[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
constexpr int UNREACHED = 999999;

// Motion directions between neighbouring cells.
enum Motion { MOTION_RIGHT, MOTION_DOWN, MOTION_LEFT, MOTION_UP };

bool Horizontal(int motion) {
    return motion == MOTION_RIGHT || motion == MOTION_LEFT;
}

// The piece for a cell entered moving `in` and left moving `out`.
int PieceFor(int in, int out) {
    if (Horizontal(in) && Horizontal(out)) {
        return PIECE_HORIZONTAL;
    }
    if (!Horizontal(in) && !Horizontal(out)) {
        return PIECE_VERTICAL;
    }
    // The side a cell is entered from is opposite to the motion; the side it is left by is the motion.
    bool top = in == MOTION_DOWN || out == MOTION_UP;
    bool left = in == MOTION_RIGHT || out == MOTION_LEFT;
    if (top) {
        return left ? PIECE_TOP_LEFT : PIECE_TOP_RIGHT;
    }
    return left ? PIECE_BOTTOM_LEFT : PIECE_BOTTOM_RIGHT;
}

int ArrowFor(int motion) {
    switch (motion) {
    case MOTION_UP:
        return ARROW_UP;
    case MOTION_DOWN:
        return ARROW_DOWN;
    case MOTION_LEFT:
        return ARROW_LEFT;
    default:
        return ARROW_RIGHT;
    }
}

} // namespace

bool PathFinder::FindRoute(int fromX, int fromY, int toX, int toY, bool wantTurnsOut, int maxTurnsAllowed) {
    cost.fill(UNREACHED);
    bestCost = 100000;
    bestTurnCount = -1;
    visits = 0;
    destX = toX;
    destY = toY;
    wantTurns = wantTurnsOut;
    maxTurns = maxTurnsAllowed < MAX_TURNS ? maxTurnsAllowed : MAX_TURNS;
    for (int index = 0; index < GRID_CELLS; ++index) {
        blocked[static_cast<size_t>(index)] = Blocks(index / GRID_ROWS, index % GRID_ROWS);
    }
    // The search below tries routes in a fixed order and keeps the first of the cheapest; knowing
    // the cheapest cost beforehand lets it skip every route that cannot reach it and stop at the
    // first that does, which finds the same route far sooner. Without any route it would try
    // every way through the grid before giving up.
    optimalCost = OptimalCost(fromX, fromY);
    if (optimalCost == UNREACHED) {
        return false;
    }
    if (!wantTurns) {
        return Search(fromX, fromY, 0, 0);
    }
    bool found = Search(fromX, fromY, 0, 0);
    if (bestCost != optimalCost) {
        // The cheapest route needs more turns than allowed: search again without the target.
        optimalCost = UNREACHED;
        cost.fill(UNREACHED);
        bestCost = 100000;
        bestTurnCount = -1;
        found = Search(fromX, fromY, 0, 0);
    }
    return found;
}

int PathFinder::OptimalCost(int fromX, int fromY) const {
    if (!InsideGrid(destX, destY)) {
        return UNREACHED;
    }
    // Cheapest cost of arriving in each free cell moving in each direction, by cost buckets: a
    // step on in the same line costs 1, the first cell of a new segment 2.
    constexpr int MAX_COST = 4 * 72 + 4;
    // Every state is taken once and relaxes five others, so this many additions always fit.
    constexpr int POOL = 72 * 4 * 5 + 4;
    std::array<int, 72 * 4> best;
    best.fill(UNREACHED);
    // Each bucket is a linked list of states in a fixed pool; a state is added again whenever its
    // cost falls, which happens at most a few times.
    std::array<int, MAX_COST + 3> head;
    head.fill(-1);
    std::array<int, POOL> poolState;
    std::array<int, POOL> poolNext;
    int used = 0;
    int found = UNREACHED;
    auto relax = [&](int x, int y, int motion, int atCost) {
        if (x == destX && y == destY) {
            found = std::min(found, atCost);
            return;
        }
        if (!InsideGrid(x, y) || blocked[static_cast<size_t>(CellIndex(x, y))] || atCost > MAX_COST) {
            return;
        }
        int state = CellIndex(x, y) * 4 + motion;
        if (atCost < best[static_cast<size_t>(state)]) {
            best[static_cast<size_t>(state)] = atCost;
            poolState[static_cast<size_t>(used)] = state;
            poolNext[static_cast<size_t>(used)] = head[static_cast<size_t>(atCost)];
            head[static_cast<size_t>(atCost)] = used++;
        }
    };
    for (int motion = 0; motion < 4; ++motion) {
        relax(fromX + DIRECTIONS[motion][0], fromY + DIRECTIONS[motion][1], motion, 2);
    }
    for (int atCost = 0; atCost <= MAX_COST && atCost < found; ++atCost) {
        for (int entry = head[static_cast<size_t>(atCost)]; entry >= 0;
             entry = poolNext[static_cast<size_t>(entry)]) {
            int state = poolState[static_cast<size_t>(entry)];
            if (best[static_cast<size_t>(state)] != atCost) {
                continue;
            }
            int cell = state / 4;
            int x = cell / GRID_ROWS;
            int y = cell % GRID_ROWS;
            int motion = state % 4;
            relax(x + DIRECTIONS[motion][0], y + DIRECTIONS[motion][1], motion, atCost + 1);
            for (int turn = 0; turn < 4; ++turn) {
                relax(x + DIRECTIONS[turn][0], y + DIRECTIONS[turn][1], turn, atCost + 2);
            }
        }
    }
    return found;
}

bool PathFinder::Search(int x, int y, int atCost, int depth) {
    bool found = false;
    for (const auto& direction : DIRECTIONS) {
        int cx = x + direction[0];
        int cy = y + direction[1];
        int cellCost = atCost + 2;
        for (; InsideGrid(cx, cy); cx += direction[0], cy += direction[1], ++cellCost) {
            ++visits;
            if (cx == destX && cy == destY) {
                if (!wantTurns) {
                    return true;
                }
                if (cellCost < bestCost) {
                    bestCost = cellCost;
                    bestTurnCount = depth;
                    for (int k = 0; k < depth; ++k) {
                        bestTurns[static_cast<size_t>(k)] = turns[static_cast<size_t>(k)];
                    }
                }
                return true;
            }
            if (blocked[static_cast<size_t>(CellIndex(cx, cy))]) {
                break;
            }
            if (depth < maxTurns) {
                turns[static_cast<size_t>(depth)] = {cx, cy};
                int& known = cost[static_cast<size_t>(CellIndex(cx, cy))];
                if (known > cellCost) {
                    known = cellCost;
                    // A route that turns here enters at least the cells between here and the
                    // destination and starts one more segment (two when the destination is in
                    // neither this row nor this column); one that cannot beat the best route so
                    // far, or cannot reach the cheapest cost, is not the one kept.
                    if (wantTurns && (cellCost + LeastFurtherCost(cx, cy) >= bestCost ||
                                      cellCost + LeastFurtherCost(cx, cy) > optimalCost)) {
                        continue;
                    }
                    if (Search(cx, cy, cellCost, depth + 1)) {
                        if (!wantTurns) {
                            return true;
                        }
                        found = true;
                        if (bestCost == optimalCost) {
                            return true;
                        }
                    }
                }
            }
        }
    }
    return found;
}

int PathFinder::LeastFurtherCost(int x, int y) const {
    int distance = (x > destX ? x - destX : destX - x) + (y > destY ? y - destY : destY - y);
    return distance + (x == destX || y == destY ? 1 : 2);
}

bool PathFinder::Blocks(int x, int y) const {
    const Atom* atom = field.AtomAt(x, y);
    if (atom == nullptr) {
        return false;
    }
    bool ether = field.EtherActive();
    if (atom->IsReal()) {
        return !ether;
    }
    if (field.RealTime()) {
        return false;
    }
    return atom->materializing && !ether;
}

bool PathFinder::LegalDestination(int x, int y) const {
    if (!InsideGrid(x, y)) {
        return false;
    }
    const Atom* atom = field.AtomAt(x, y);
    if (atom == nullptr) {
        return true;
    }
    if (atom->IsReal()) {
        return false;
    }
    return field.RealTime() || !atom->materializing;
}

bool PathFinder::PreviewRoute(int fromX, int fromY, int toX, int toY) {
    preview.clear();
    // An illegal destination shows nothing whatever the search finds, and the mouse rests on
    // atoms (the selected one above all) most of the time, so it is not searched at all.
    if (!LegalDestination(toX, toY)) {
        bestTurnCount = -1;
        bestCost = 100000;
        visits = 0;
        return false;
    }
    FindRoute(fromX, fromY, toX, toY, true, MAX_TURNS);
    if (bestTurnCount < 0) {
        return false;
    }
    bestTurns[static_cast<size_t>(bestTurnCount)] = {toX, toY};
    BuildSegments(fromX, fromY);
    return true;
}

void PathFinder::BuildSegments(int fromX, int fromY) {
    int x = fromX;
    int y = fromY;
    int lastMotion = -1;
    for (int t = 0; t <= bestTurnCount; ++t) {
        GridCell turn = bestTurns[static_cast<size_t>(t)];
        while (x != turn.x || y != turn.y) {
            int motion;
            if (turn.x != x) {
                motion = turn.x > x ? MOTION_RIGHT : MOTION_LEFT;
            } else {
                motion = turn.y > y ? MOTION_DOWN : MOTION_UP;
            }
            if (!preview.empty()) {
                preview.back().piece = PieceFor(lastMotion, motion);
            }
            x += DIRECTIONS[motion][0];
            y += DIRECTIONS[motion][1];
            preview.push_back({x, y, PIECE_END, ARROW_NONE});
            lastMotion = motion;
        }
    }
    if (!preview.empty()) {
        preview.back().piece = PIECE_END;
        preview.back().arrow = ArrowFor(lastMotion);
    }
}
