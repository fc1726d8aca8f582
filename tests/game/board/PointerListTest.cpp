/*
 * Exercises a list of pointers that carries its own iteration cursor: sorted insertion, removal
 * while iterating, duplicates, and lookups past the ends. The items belong to the tests, and the
 * list only refers to them. Since iteration state lives in the list, each walk begins by resetting
 * or setting the cursor.
 */
#include "game/board/PointerList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item {
    int32_t key = 0;
    int id = 0;
};

// Moves the list's own cursor and leaves it at the end, so it must not be called in the middle of
// another iteration.
std::vector<int> Ids(PointerList<Item>& list) {
    std::vector<int> ids;
    list.ResetCursor();
    while (Item* item = list.Next()) {
        ids.push_back(item->id);
    }
    return ids;
}

TEST(PointerList, SortedInsertKeepsTiesInOrder) {
    Item items[] = {{5, 0}, {1, 1}, {5, 2}, {3, 3}, {9, 4}};
    PointerList<Item> ascending;
    PointerList<Item> descending;
    // Set before the first Append, which then puts each item in its place.
    ascending.SetSort(PointerList<Item>::SORT_ASCENDING, &Item::key);
    descending.SetSort(PointerList<Item>::SORT_DESCENDING, &Item::key);
    for (Item& item : items) {
        ascending.Append(&item);
        descending.Append(&item);
    }
    EXPECT_EQ(Ids(ascending), (std::vector<int>{1, 3, 0, 2, 4}));
    // Ids 0 and 2 share key 5 and keep their insertion order here too, so this is not the
    // ascending result reversed.
    EXPECT_EQ(Ids(descending), (std::vector<int>{4, 0, 2, 3, 1}));
}

TEST(PointerList, RemovingDuringIterationKeepsTheCursorOnTheNextItem) {
    Item items[5];
    PointerList<Item> list;
    for (int k = 0; k < 5; ++k) {
        items[k].id = k;
        list.Append(&items[k]);
    }
    std::vector<int> visited;
    list.ResetCursor();
    while (Item* item = list.Next()) {
        visited.push_back(item->id);
        if (item->id == 1) {
            EXPECT_TRUE(list.Remove(item));      // the current item
            // The two removals leave 2, 3, 4; a cursor still at position 2 would skip to 4.
            EXPECT_TRUE(list.Remove(&items[0])); // one already visited
        }
        if (item->id == 2) {
            list.Remove(&items[4]); // one not reached yet
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 3}));
}

TEST(PointerList, RemoveTakesEveryOccurrence) {
    Item a, b;
    PointerList<Item> list;
    list.Append(&a);
    list.Append(&b);
    list.Append(&a);
    EXPECT_TRUE(list.Remove(&a));
    // The first call took both entries of a, so nothing is left to find.
    EXPECT_FALSE(list.Remove(&a));
    EXPECT_FALSE(list.Contains(&a));
    EXPECT_EQ(list.Count(), 1);
}

TEST(PointerList, LookupsAtTheEdges) {
    Item a, b, stranger;
    PointerList<Item> list;
    EXPECT_EQ(list.Get(0), nullptr);
    list.Append(&a);
    list.Append(&b);
    EXPECT_EQ(list.Get(-1), nullptr);
    EXPECT_EQ(list.Get(2), nullptr);
    EXPECT_EQ(list.NextAfter(&a, false), &b);
    EXPECT_EQ(list.NextAfter(&b, false), nullptr);
    EXPECT_EQ(list.NextAfter(&b, true), &a);
    // Wrapping applies only to an item that is in the list.
    EXPECT_EQ(list.NextAfter(&stranger, true), nullptr);

    PointerList<Item> other;
    other.AppendAll(list);
    other.AppendAll(list);
    EXPECT_EQ(other.Count(), 4);
    // The list is now a, b, a, b, so position 3 is the last entry.
    other.SetCursor(3);
    EXPECT_EQ(other.Next(), &b);
    EXPECT_EQ(other.Next(), nullptr);
    other.Clear();
    EXPECT_TRUE(other.Empty());
}

} // namespace
