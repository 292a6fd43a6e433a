#pragma once
// The 1-based tables of the programs: a table declared for indices 1..N keeps index 0 unused,
// so that the code indexes it as the names it carries.
#include <array>

namespace console {

template <class T, int N>
using Table1 = std::array<T, N + 1>;  // indices 1..N

}  // namespace console
