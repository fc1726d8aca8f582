#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A list of non-owning pointers with one iteration cursor. Items may be removed while a
// ResetCursor/Next loop runs: the cursor then stays on the item after the removed one. With a sort
// key set, Append inserts in order of the key (ties keep their insertion order).
template <typename T> class PointerList {
public:
    enum SortMode { SORT_NONE, SORT_ASCENDING, SORT_DESCENDING };

    PointerList() = default;

    void SetSort(SortMode mode, int32_t T::*key) {
        sortMode = mode;
        sortKey = key;
    }

    void Append(T* item) {
        std::size_t at = items.size();
        if (sortMode != SORT_NONE) {
            for (std::size_t k = 0; k < items.size(); ++k) {
                if (ComesAfter(items[k], item)) {
                    at = k;
                    break;
                }
            }
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
        if (at < cursor) {
            ++cursor;
        }
    }

    void AppendAll(const PointerList& other) {
        for (T* item : other.items) {
            Append(item);
        }
    }

    // Removes every occurrence; false when the item was not in the list.
    bool Remove(T* item) {
        bool removed = false;
        for (std::size_t k = items.size(); k-- > 0;) {
            if (items[k] == item) {
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
                if (k < cursor) {
                    --cursor;
                }
                removed = true;
            }
        }
        return removed;
    }

    [[nodiscard]] bool Contains(const T* item) const {
        for (T* each : items) {
            if (each == item) {
                return true;
            }
        }
        return false;
    }

    void Clear() {
        items.clear();
        cursor = 0;
    }

    [[nodiscard]] int Count() const { return static_cast<int>(items.size()); }
    [[nodiscard]] bool Empty() const { return items.empty(); }

    // The item at index, or none when out of range.
    [[nodiscard]] T* Get(int index) const {
        if (index < 0 || index >= Count()) {
            return nullptr;
        }
        return items[static_cast<std::size_t>(index)];
    }

    void ResetCursor() { cursor = 0; }

    void SetCursor(int index) { cursor = index < 0 ? 0 : static_cast<std::size_t>(index); }

    // The item at the cursor, advancing it; none at the end.
    T* Next() {
        if (cursor >= items.size()) {
            return nullptr;
        }
        return items[cursor++];
    }

    // The item after the given one; at the end the first item when wrap is set, else none. An
    // item that is not in the list gives none.
    [[nodiscard]] T* NextAfter(const T* item, bool wrap) const {
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (items[k] == item) {
                if (k + 1 < items.size()) {
                    return items[k + 1];
                }
                return wrap ? items.front() : nullptr;
            }
        }
        return nullptr;
    }

    typename std::vector<T*>::const_iterator begin() const { return items.begin(); }
    typename std::vector<T*>::const_iterator end() const { return items.end(); }

private:
    bool ComesAfter(const T* existing, const T* item) const {
        if (sortMode == SORT_ASCENDING) {
            return existing->*sortKey > item->*sortKey;
        }
        return existing->*sortKey < item->*sortKey;
    }

    std::vector<T*> items;
    std::size_t cursor = 0;
    SortMode sortMode = SORT_NONE;
    int32_t T::*sortKey = nullptr;
};
