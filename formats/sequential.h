#pragma once
// The sequential table files: streams of items read from the first to the last into a table
// of one to three indices. A table's shape is data (its index ranges and the order its items
// are read in), and forEachItem is the one walk in that order that the programs' readers, the
// table compiler, the dumper and the test fixtures all take.
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "console/files.h"

namespace formats {

enum class ItemKind {
    real,   // a number item, read as a single
    int16,  // a number item made whole into a 16-bit integer
    text,   // a text item, written in double quotes
};

struct IndexRange {
    std::string_view name;
    int first;
    int last;
    constexpr int count() const { return last - first + 1; }
};

inline constexpr int maxRank = 3;
// The indices of one item, in the order of the table's ranges.
using ItemIndex = std::array<int, maxRank>;

struct SequentialTable {
    const char* fileName;
    ItemKind kind;
    std::array<IndexRange, maxRank> ranges;  // as the table is indexed; `rank` of them are used
    int rank;
    std::array<int, maxRank> readOrder;  // positions in `ranges`, the outermost loop first
    // How the suite writes the file: the items of the innermost loop on lines of at most this
    // many (0: all of them on one line).
    int itemsPerLine;

    constexpr int itemCount() const {
        int count = 1;
        for (int i = 0; i < rank; ++i)
            count *= ranges[std::size_t(i)].count();
        return count;
    }
    constexpr const IndexRange& innermost() const {
        return ranges[std::size_t(readOrder[std::size_t(rank - 1)])];
    }
};

// Visits the indices of every item in the read order (the outermost loop slowest).
template <class Visit>
void forEachItem(const SequentialTable& table, Visit&& visit) {
    ItemIndex index{};
    for (int i = 0; i < table.rank; ++i)
        index[std::size_t(i)] = table.ranges[std::size_t(i)].first;
    for (;;) {
        visit(static_cast<const ItemIndex&>(index));
        int loop = table.rank - 1;
        for (; loop >= 0; --loop) {
            const auto position = std::size_t(table.readOrder[std::size_t(loop)]);
            if (++index[position] <= table.ranges[position].last) break;
            index[position] = table.ranges[position].first;
        }
        if (loop < 0) return;
    }
}

// Item texts as the suite writes them. A real is its free form without the blanks (".5",
// "1E+07") when that reads back as the same single, else written with more digits.
std::string itemNumberText(float value);
std::string itemText(float value);
std::string itemText(std::int16_t value);
// A text in double quotes; throws std::invalid_argument for a text no item can hold (a quote,
// a line end or the end-of-file byte, or more than 255 characters).
std::string itemText(const std::string& text);

// The bytes of a whole file: the items in the read order, separated by commas, lines ended
// with CR LF as `itemsPerLine` says, and the end-of-file byte.
std::string writeItems(const SequentialTable& table,
                       const std::function<std::string(const ItemIndex&)>& itemTextAt);

// ---- Tables held in nested std::arrays indexed as the table is ----

namespace detail {
template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

template <class T>
constexpr int nestingOf() {
    if constexpr (IsStdArray<T>::value) {
        return 1 + nestingOf<typename T::value_type>();
    } else {
        return 0;
    }
}

template <std::size_t Depth, class Array>
auto& elementAt(Array& array, const ItemIndex& index) {
    auto& inner = array[std::size_t(index[Depth])];
    if constexpr (IsStdArray<std::remove_cv_t<std::remove_reference_t<decltype(inner)>>>::value) {
        return elementAt<Depth + 1>(inner, index);
    } else {
        return inner;
    }
}

template <class Element>
constexpr ItemKind kindOf() {
    if constexpr (std::is_same_v<Element, float>) {
        return ItemKind::real;
    } else if constexpr (std::is_same_v<Element, std::int16_t>) {
        return ItemKind::int16;
    } else {
        static_assert(std::is_same_v<Element, std::string>, "items are reals, integers or texts");
        return ItemKind::text;
    }
}

template <class Array>
void requireShape(const SequentialTable& table) {
    using Element = std::remove_cv_t<
        std::remove_reference_t<decltype(elementAt<0>(std::declval<Array&>(), ItemIndex{}))>>;
    if (nestingOf<Array>() != table.rank || kindOf<Element>() != table.kind) {
        throw std::logic_error(std::string(table.fileName) + ": the table is not of its shape");
    }
}

inline void readItem(console::SequentialFile& file, float& item) {
    item = file.readNumber();
}
inline void readItem(console::SequentialFile& file, std::int16_t& item) {
    item = file.readInteger();
}
inline void readItem(console::SequentialFile& file, std::string& item) {
    item = file.readText();
}
}  // namespace detail

// Reads every item of the open file into `array`, indexed [range 1][range 2]... as the table
// is; index positions below a range's first are left alone.
template <class Array>
void readSequentialTable(console::SequentialFile& file, const SequentialTable& table,
                         Array& array) {
    detail::requireShape<Array>(table);
    forEachItem(table, [&](const ItemIndex& index) {
        detail::readItem(file, detail::elementAt<0>(array, index));
    });
}

// The bytes of the file that holds `array`.
template <class Array>
std::string writeSequentialTable(const SequentialTable& table, const Array& array) {
    detail::requireShape<Array>(table);
    return writeItems(table, [&](const ItemIndex& index) {
        return itemText(detail::elementAt<0>(array, index));
    });
}

}  // namespace formats
