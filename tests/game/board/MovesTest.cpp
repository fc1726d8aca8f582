/*
 * Checks route finding, mouse input and the walk of an atom along its route. A click selects an
 * atom, hovering makes the path finder preview a route, and a second click on the hovered cell
 * takes the atom off the grid and starts the walk, which ticks carry to its end. A route costs one
 * per cell entered plus one per straight leg, and among equal costs the first one found wins. The
 * path finder keeps its last result in its own fields, so cost, turns and preview must be read
 * before the next search. The closing test compares it with a plain search over random grids.
 */
#include "BoardFixture.h"

#include "game/board/PathFinder.h"

namespace {

class MovesTest : public BoardTest {
protected:
    PathFinder& finder() { return field().pathFinder; }

    // The route shown from (fx, fy) to (tx, ty) as a string of cells "x,y:piece[:arrow]".
    std::string Route(int fx, int fy, int tx, int ty) {
        // Runs a new search, so bestCost and bestTurnCount read after Route belong to this call. A
        // refused route leaves the preview empty and yields an empty string.
        finder().PreviewRoute(fx, fy, tx, ty);
        std::string out;
        for (const RouteSegment& s : finder().preview) {
            out += std::to_string(s.x) + "," + std::to_string(s.y) + ":" + std::to_string(s.piece);
            if (s.arrow != ARROW_NONE) {
                out += ":" + std::to_string(s.arrow);
            }
            out += " ";
        }
        return out;
    }
};

TEST_F(MovesTest, StraightRoutesBeatTurnsOfTheSameLength) {
    Real(0, 0, 0);
    ASSERT_TRUE(finder().PreviewRoute(0, 0, 4, 0));
    // Four cells and one leg make 5. The route to (2, 2) below has four cells and two legs, so it
    // costs 6 with one turn.
    EXPECT_EQ(finder().bestCost, 5);
    EXPECT_EQ(finder().bestTurnCount, 0);
    // Piece 1 runs across and piece 2 up and down; the last cell has piece 0 with an arrow, 4 for
    // arriving rightwards, 2 downwards and 1 upwards.
    EXPECT_EQ(Route(0, 0, 4, 0), "1,0:1 2,0:1 3,0:1 4,0:0:4 ");
    ASSERT_TRUE(finder().PreviewRoute(0, 0, 2, 2));
    EXPECT_EQ(finder().bestCost, 6);
    EXPECT_EQ(finder().bestTurnCount, 1);
}

TEST_F(MovesTest, EqualCostsGoToTheRouteFoundFirst) {
    // Right before down: the corner at (2, 0) is entered from the left and left by the bottom.
    Real(0, 0, 0);
    EXPECT_EQ(Route(0, 0, 2, 2), "1,0:1 2,0:3 2,1:2 2,2:0:2 ");
    // Going up and left from the far corner: left is tried before up.
    Real(1, 8, 7);
    // Piece 6 joins the right and top sides of its cell: the route enters (7, 7) from the right
    // and leaves it upwards.
    EXPECT_EQ(Route(8, 7, 7, 6), "7,7:6 7,6:0:1 ");
}

TEST_F(MovesTest, CornerPieces) {
    // A detour forced by a wall: down, right, up.
    Fill({
        "0.1......",
        "..1......",
        ".........",
    });
    // Piece 5 at (3, 2) joins left and top. Seven cells in three legs give the cost of 10 checked
    // below.
    EXPECT_EQ(Route(0, 0, 3, 0), "0,1:2 0,2:6 1,2:1 2,2:1 3,2:5 3,1:2 3,0:0:1 ");
    EXPECT_EQ(finder().bestCost, 7 + 3);
}

TEST_F(MovesTest, AnEnclosedAtomCannotMoveUnlessEtherIsActive) {
    Fill({
        ".1.......",
        "101......",
        ".1.......",
    });
    EXPECT_FALSE(finder().PreviewRoute(1, 1, 5, 5));
    EXPECT_FALSE(finder().FindRoute(1, 1, 5, 5, false, PathFinder::MAX_TURNS));
    board.powers.etherTurns = 1;
    EXPECT_TRUE(finder().PreviewRoute(1, 1, 5, 5));
    // Ether lets the route cross atoms; the destination must still be free.
    EXPECT_EQ(Route(1, 1, 3, 1), "2,1:1 3,1:0:4 ");
    // The target (1, 0) holds a real atom, so it is refused even with ether active.
    EXPECT_FALSE(finder().PreviewRoute(1, 1, 1, 0));
}

TEST_F(MovesTest, LegalDestinationsPerMode) {
    struct Case {
        const char* what;
        int type;
        int content; // 0 empty, 1 real, 2 preview, 3 materializing preview
        bool legal;
    };
    const Case cases[] = {
        {"empty", GAMETYPE_STRATEGY, 0, true},
        {"real", GAMETYPE_STRATEGY, 1, false},
        {"preview", GAMETYPE_STRATEGY, 2, true},
        {"materializing", GAMETYPE_STRATEGY, 3, false},
        {"real, real-time", GAMETYPE_ACTION, 1, false},
        {"preview, real-time", GAMETYPE_ACTION, 2, true},
        {"materializing, real-time", GAMETYPE_ACTION, 3, true},
    };
    for (const Case& c : cases) {
        RecordingHost caseHost(c.type);
        Board caseBoard(caseHost);
        PlayField& grid = caseBoard.Field();
        Atom* mover = grid.CreateAtom(0, true);
        mover->PlaceAt(0, 0, true);
        mover->arriving = false;
        if (c.content != 0) {
            Atom* there = grid.CreateAtom(1, true);
            there->PlaceAt(3, 0, true);
            // Only content 1 has finished arriving; contents 2 and 3 are both previews and differ
            // in materializing alone.
            there->arriving = c.content == 1 ? false : true;
            there->materializing = c.content == 3;
        }
        EXPECT_EQ(grid.pathFinder.PreviewRoute(0, 0, 3, 0), c.legal) << c.what;
        EXPECT_EQ(grid.pathFinder.preview.empty(), !c.legal) << c.what;
    }
    Real(0, 0, 0);
    // Column 9 is just past the last column, 8. The second query asks for the atom's own cell.
    EXPECT_FALSE(finder().PreviewRoute(0, 0, 9, 0));
    EXPECT_FALSE(finder().PreviewRoute(0, 0, 0, 0));
}

TEST_F(MovesTest, PreviewsBlockOnlyWhenMaterializingInTurnBasedMode) {
    Fill({
        "0p.......",
    });
    Atom* preview = field().AtomAt(1, 0);
    // The preview does not block: the straight route crosses it.
    EXPECT_EQ(Route(0, 0, 2, 0), "1,0:1 2,0:0:4 ");
    preview->materializing = true;
    // Changing the preview does not touch the stored result: 3, two cells and one leg, is still
    // the cost of the search made by Route. Only the next search sees the block and goes round
    // through row 1, with four cells and three legs.
    EXPECT_EQ(finder().bestCost, 3);
    EXPECT_TRUE(finder().PreviewRoute(0, 0, 2, 0));
    EXPECT_EQ(finder().bestCost, 4 + 3);
}

TEST_F(MovesTest, ASearchCountsItsVisits) {
    Real(0, 0, 0);
    finder().FindRoute(0, 0, 1, 0, false, PathFinder::MAX_TURNS);
    // The destination is next to the start, so the visit to the start cell already finds it.
    EXPECT_EQ(finder().visits, 1);
    finder().FindRoute(0, 0, 8, 7, true, PathFinder::MAX_TURNS);
    EXPECT_GT(finder().visits, 8);
    EXPECT_EQ(finder().bestCost, 8 + 7 + 2);
}

class MouseTest : public BoardTest {};

TEST_F(MouseTest, SelectHoverAndMove) {
    Atom* atom = Real(2, 1, 1);
    Click(1, 1);
    EXPECT_EQ(field().selection.atom, atom);
    EXPECT_EQ(host.CountSound(Sound::SelectAtom), 1);
    EXPECT_EQ(field().selection.highlightAlpha, 0);
    EXPECT_EQ(field().selection.color, KindColor(2));
    Hover(1, 1);
    EXPECT_TRUE(field().pathFinder.preview.empty()) << "own cell";
    Hover(1, 3);
    EXPECT_EQ(field().hover.cell.x, 1);
    EXPECT_EQ(field().hover.cell.y, 3);
    ASSERT_EQ(field().pathFinder.preview.size(), 2u);
    Click(1, 3);
    EXPECT_TRUE(atom->moving);
    // The atom leaves its cell when the walk starts, not when it ends, so AtomAt no longer finds
    // it and other code must hold the pointer.
    EXPECT_FALSE(atom->onGrid);
    EXPECT_EQ(field().AtomAt(1, 1), nullptr);
    EXPECT_EQ(field().selection.atom, nullptr);
    EXPECT_TRUE(field().pathFinder.preview.empty());
    EXPECT_EQ(host.CountSound(Sound::MoveAtom), 1);
    EXPECT_EQ(atom->pathLength, 2);
}

TEST_F(MouseTest, PressesThatLeaveNothingSelected) {
    Atom* atom = Real(0, 4, 4);
    Preview(1, 6, 6);
    struct Case {
        const char* what;
        int x, y, count;
    };
    const Case cases[] = {
        {"same atom again", 4, 4, 1},
        {"empty cell", 0, 0, 1},
        {"preview", 6, 6, 1},
        {"right button", 4, 4, -1},
        {"double click on a plain atom", 4, 4, 2},
    };
    for (const Case& c : cases) {
        // Each case ends with nothing selected, so this click selects the atom afresh. There is no
        // Hover before the second click, and a click on the empty or preview cell then drops the
        // selection instead of starting a move.
        Click(4, 4);
        ASSERT_EQ(field().selection.atom, atom) << c.what;
        Click(c.x, c.y, c.count);
        EXPECT_EQ(field().selection.atom, nullptr) << c.what;
        EXPECT_TRUE(atom->onGrid) << c.what;
    }
    // Presses that selected nothing reach the board where they were made.
    ASSERT_FALSE(effects.presses.empty());
    // The first press to reach the effects is the second click of the first case, made on the
    // selected atom itself.
    EXPECT_EQ(effects.presses.front(), Centre(4, 4));
}

TEST_F(MouseTest, ReleaseOutsideTheFieldDropsTheSelection) {
    Real(0, 4, 4);
    Click(4, 4);
    field().OnMouseUp(100, 100);
    EXPECT_NE(field().selection.atom, nullptr);
    field().OnMouseUp(-3, 100);
    EXPECT_EQ(field().selection.atom, nullptr);
}

TEST_F(MouseTest, PressesAreIgnoredDuringDialogsGameOverAndLevelEnd) {
    Atom* atom = Real(0, 4, 4);
    host.dialogs = 1;
    Click(4, 4);
    EXPECT_EQ(field().selection.atom, nullptr);
    host.dialogs = 0;
    board.progress.complete = true;
    Click(4, 4);
    EXPECT_EQ(field().selection.atom, nullptr);
    board.progress.complete = false;
    Click(4, 4);
    EXPECT_EQ(field().selection.atom, atom);
    field().gameOver = true;
    // A right click would normally drop the selection; that it survives shows the press was
    // ignored.
    Click(4, 4, -1);
    EXPECT_EQ(field().selection.atom, atom);
}

TEST_F(MouseTest, AMoveStartedAfterAnEmptyCheckResetsTheCombo) {
    Real(0, 4, 4);
    field().combo = 3;
    board.geiger.level = 36;
    // The board is not ticked in this test, so the combo can change only through the clicks. The
    // first move leaves it at 3, the second, started with lastCheckEmpty set, clears it together
    // with the geiger level.
    field().lastCheckEmpty = false;
    Click(4, 4);
    Hover(4, 6);
    Click(4, 6);
    EXPECT_EQ(field().combo, 3);
    Real(1, 0, 0);
    field().lastCheckEmpty = true;
    Click(0, 0);
    Hover(0, 1);
    Click(0, 1);
    EXPECT_EQ(field().combo, 0);
    EXPECT_EQ(board.geiger.level, 0);
}

class WalkTest : public BoardTest {
protected:
    // Ticks until the atom reaches the destination cell and until its move has ended.
    std::pair<int, int> Walk(int fromX, int fromY, int toX, int toY) {
        // The pointer is taken before the clicks, because the grid no longer holds the atom while
        // it walks.
        Atom* atom = field().AtomAt(fromX, fromY);
        if (atom == nullptr) {
            atom = Real(0, fromX, fromY);
        }
        Click(fromX, fromY);
        Hover(toX, toY);
        Click(toX, toY);
        int reached = 0;
        for (int tick = 1; tick < 1000; ++tick) {
            board.Tick();
            // Ticks are counted from 1, so 0 can stand for a cell not reached yet. An end of -1
            // means the move was still going after 999 ticks.
            if (reached == 0 && atom->x == toX && atom->y == toY) {
                reached = tick;
            }
            if (!atom->moving) {
                return {reached, tick};
            }
        }
        return {reached, -1};
    }
};

TEST_F(WalkTest, OneCellTakesSeventeenTicks) {
    auto [reached, ended] = Walk(0, 0, 1, 0);
    EXPECT_EQ(reached, 17);
    EXPECT_EQ(ended, 18);
    Atom* atom = field().AtomAt(1, 0);
    ASSERT_NE(atom, nullptr);
    EXPECT_EQ(atom->px, 75);
    EXPECT_EQ(field().movesThisLevel, 1);
}

TEST_F(WalkTest, TwoCellsTakeNineTicksEach) {
    auto [reached, ended] = Walk(0, 0, 0, 2);
    EXPECT_EQ(reached, 18);
    EXPECT_EQ(ended, 19);
}

TEST_F(WalkTest, LongRoutesAdvanceOneCellPerTick) {
    // 8 cells right, 2 down and 7 back left: 17 cells.
    Fill({
        "0........",
        "11111111.",
        ".........",
    });
    auto [reached, ended] = Walk(0, 0, 1, 2);
    EXPECT_EQ(reached, 17);
    EXPECT_EQ(ended, 18);
}

TEST_F(WalkTest, AMoveOntoACellTakenMeanwhileDisplacesTheMover) {
    Atom* atom = Real(0, 0, 0);
    Click(0, 0);
    Hover(2, 0);
    Click(2, 0);
    // Two cells take 18 ticks, so after 3 the atom is still on its way and its destination is free
    // for the blocker.
    Ticks(3);
    Atom* blocker = Real(1, 2, 0);
    int ticks = 0;
    while (atom->moving && ticks++ < 100) {
        board.Tick();
    }
    EXPECT_TRUE(atom->displaced);
    EXPECT_EQ(field().AtomAt(2, 0), blocker);
    board.Tick();
    // The pointer is only looked up here, not followed, since the field has dropped the atom by
    // now.
    EXPECT_FALSE(field().atoms.Contains(atom));
}

TEST_F(WalkTest, SeveralAtomsMayMoveAtOnce) {
    Atom* first = Real(0, 0, 0);
    Atom* second = Real(1, 0, 7);
    Click(0, 0);
    Hover(3, 0);
    Click(3, 0);
    Click(0, 7);
    Hover(3, 7);
    Click(3, 7);
    EXPECT_TRUE(first->moving);
    EXPECT_TRUE(second->moving);
    Ticks(40);
    EXPECT_EQ(field().AtomAt(3, 0), first);
    EXPECT_EQ(field().AtomAt(3, 7), second);
}

} // namespace

namespace {

// The route search without any shortcut, straight from its rules: the shown route must be the
// same whatever the search skips to save time.
struct ReferenceSearch {
    const PlayField& field;
    int destX, destY;
    // The cheapest cost at which each cell was entered. The caller must fill it with a large value
    // first: with zeros no cell would ever look cheaper and the search would not get past its
    // first legs.
    int cost[72];
    GridCell turns[51];
    GridCell best[51];
    int bestCount = -1;
    int bestCost = 100000;

    bool Free(int x, int y) const {
        const Atom* atom = field.AtomAt(x, y);
        // This is the turn-based rule, in which a materializing preview blocks; real-time games
        // let it pass.
        return atom == nullptr || (!atom->IsReal() && !atom->materializing);
    }

    // Follows a ray in each direction from (x, y), reached at cost at after depth turns, and
    // searches on from the cells it passes. A ray's first cell costs 2, one for the leg and one
    // for the cell, and later cells 1: from (0, 0), cell (2, 0) costs 3 and, turning down there,
    // (2, 2) costs 6.
    bool Search(int x, int y, int at, int depth) {
        static constexpr int DIRS[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        bool found = false;
        for (const auto& d : DIRS) {
            int c = at + 2;
            for (int cx = x + d[0], cy = y + d[1]; InsideGrid(cx, cy); cx += d[0], cy += d[1], ++c) {
                // The destination is tested before Free, so it counts as reached even when an atom
                // stands on it.
                if (cx == destX && cy == destY) {
                    // Strictly less, so that the first of several equally cheap routes is kept.
                    if (c < bestCost) {
                        bestCost = c;
                        bestCount = depth;
                        std::copy(turns, turns + depth, best);
                    }
                    // The other directions can be skipped: from this cell the straight way to the
                    // destination is the cheapest.
                    return true;
                }
                if (!Free(cx, cy)) {
                    break;
                }
                if (depth < 50) {
                    turns[depth] = {cx, cy};
                    if (cost[CellIndex(cx, cy)] > c) {
                        cost[CellIndex(cx, cy)] = c;
                        // The call stands to the left of || so that it runs even when a route has
                        // already been found; a cheaper one may follow.
                        found = Search(cx, cy, c, depth + 1) || found;
                    }
                }
            }
        }
        return found;
    }
};

TEST_F(MovesTest, TheShownRouteIsTheOneTheFullSearchFinds) {
    RandomSource layout(2024);
    for (int round = 0; round < 300; ++round) {
        for (int index = 0; index < GRID_CELLS; ++index) {
            if (Atom* atom = field().cells[index]) {
                field().DestroyAtom(atom);
            }
        }
        int density = layout.Range(60);
        // Starts at 1 to keep the start cell (0, 0) free. Cells are numbered down the columns:
        // with 8 rows, index 11 is column 1, row 3.
        for (int index = 1; index < GRID_CELLS; ++index) {
            if (layout.Range(100) < density) {
                Real(0, index / GRID_ROWS, index % GRID_ROWS);
            }
        }
        int tx = layout.Range(GRID_COLUMNS);
        int ty = layout.Range(GRID_ROWS);
        ReferenceSearch reference{field(), tx, ty, {}, {}, {}};
        std::fill(std::begin(reference.cost), std::end(reference.cost), 999999);
        bool found = reference.Search(0, 0, 0, 0);
        EXPECT_EQ(finder().FindRoute(0, 0, tx, ty, true, PathFinder::MAX_TURNS), found) << round;
        // Stops the test on a mismatch, because the loop below indexes both lists by this count.
        // Without a route both counts are -1 and the loop does not run.
        ASSERT_EQ(finder().bestTurnCount, reference.bestCount) << round;
        EXPECT_EQ(finder().bestCost, reference.bestCost) << round;
        for (int k = 0; k < reference.bestCount; ++k) {
            EXPECT_EQ(finder().bestTurns[static_cast<size_t>(k)].x, reference.best[k].x) << round;
            EXPECT_EQ(finder().bestTurns[static_cast<size_t>(k)].y, reference.best[k].y) << round;
        }
    }
}

} // namespace
