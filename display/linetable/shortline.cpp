// shortline.cpp: the short-line routine table. Every entry is generated
// from a template on its two differences: the sequence of byte stores and
// address steps of its shape is fixed at compile time, so a routine has no
// error term, branch or loop when it runs.
#include "display/linetable/linetable.h"

#include <cstddef>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kBound = 45;

// Minor-axis offset of pixel k of a line of major length b and minor length
// a: a k / b rounded to nearest, a half rounded toward the end point. This is
// exactly where the incremental walk with e = 2a - b and the test e >= 0
// puts its minor steps.
constexpr int MinorOffset(int a, int b, int k)
{
    return b == 0 ? 0 : (2 * a * k + b) / (2 * b);
}

template <int DY, int DX>
struct Shape {
    static constexpr bool kColumnMajor = DX >= DY;
    static constexpr int kMajor = kColumnMajor ? DX : DY;
    static constexpr int kMinor = kColumnMajor ? DY : DX;
    // Whether pixel k (k >= 1) lies one minor step beyond pixel k - 1.
    static constexpr bool MinorStepAt(int k)
    {
        return MinorOffset(kMinor, kMajor, k) != MinorOffset(kMinor, kMajor, k - 1);
    }
};

template <int DY, int DX, std::size_t... K>
inline void WalkShape(uint8_t* p, uint8_t c, [[maybe_unused]] ptrdiff_t major,
                      [[maybe_unused]] ptrdiff_t minor,
                      std::index_sequence<K...>)
{
    using S = Shape<DY, DX>;
    *p = c;
    ((p += major + (S::MinorStepAt(int(K) + 1) ? minor : 0), *p = c), ...);
}

template <int DY, int DX>
void DrawShape(uint8_t* start, uint32_t colour, int32_t xstep, int32_t rowstep)
{
    using S = Shape<DY, DX>;
    const uint8_t c = uint8_t(colour);
    if constexpr (S::kColumnMajor)
        WalkShape<DY, DX>(start, c, xstep, rowstep, std::make_index_sequence<S::kMajor>{});
    else
        WalkShape<DY, DX>(start, c, rowstep, xstep, std::make_index_sequence<S::kMajor>{});
}

template <int DY, std::size_t... DX>
constexpr void FillRow(ShortLineRoutine* row, std::index_sequence<DX...>)
{
    ((row[DX] = &DrawShape<DY, int(DX)>), ...);
}

struct Routines {
    ShortLineRoutine entry[kBound * kBound];
};

template <std::size_t... DY>
constexpr Routines MakeRoutines(std::index_sequence<DY...>)
{
    Routines r{};
    (FillRow<int(DY)>(r.entry + DY * kBound, std::make_index_sequence<kBound>{}), ...);
    return r;
}

constexpr Routines kRoutines = MakeRoutines(std::make_index_sequence<kBound>{});

}  // namespace

const int ShortLineBound = kBound;
ShortLineRoutine* ShortLineTable = nullptr;
ShortLineRoutine** ShortLineRows = nullptr;

int BuildShortLineTable()
{
    // Both blocks are asked for before either is tested, so one failure path
    // frees whatever was had.
    const int n = ShortLineBound;
    auto* table = static_cast<ShortLineRoutine*>(std::malloc(sizeof(ShortLineRoutine) * n * n));
    auto* rows = static_cast<ShortLineRoutine**>(std::malloc(sizeof(ShortLineRoutine*) * n));
    if (!table || !rows) {
        std::free(table);
        std::free(rows);
        ShortLineTable = nullptr;
        ShortLineRows = nullptr;
        return 0;
    }
    for (int r = 0; r < n; r++)
        rows[r] = table + r * n;
    for (int i = 0; i < n * n; i++)
        table[i] = kRoutines.entry[i];
    ShortLineTable = table;
    ShortLineRows = rows;
    return 1;
}

void FreeShortLineTable()
{
    std::free(ShortLineRows);
    std::free(ShortLineTable);
    ShortLineRows = nullptr;
    ShortLineTable = nullptr;
}
