// nk_o_fixture.h: small kernel objects shared by the object-model tests.
#pragma once
#include "kernel/nk.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// Starts the kernel once per test program and collects what it prints.
inline std::string& NkPrinted()
{
    static std::string text;
    return text;
}

inline int NkCapturePrint(const char* text)
{
    NkPrinted() += text;
    return 0;
}

inline void NkStart()
{
    static bool done = false;
    if (!done) {
        nk_init();
        done = true;
    }
    nk_set_print_fn(NkCapturePrint);
}

// Sets the control points (g doubles each, from node0 on) of a spline.
inline void SetPoints(NK_SPLINE* bs, const std::vector<double>& pts)
{
    const int g = bs->dim + (bs->rat ? 1 : 0);
    size_t i = 0;
    for (NK_NODE* p = bs->node0; p && i + g <= pts.size(); p = p->next, i += g)
        for (int c = 0; c < g; ++c)
            p->Pw[c] = pts[i + c];
}

// The knot values of all nodes, first node first.
inline std::vector<double> Knots(const NK_SPLINE* bs)
{
    std::vector<double> k;
    const NK_NODE* p = bs->node0;
    while (p->prev)
        p = p->prev;
    for (; p; p = p->next)
        k.push_back(p->t ? *p->t : -999);
    return k;
}

// Number of distinct knot cells.
inline int CellCount(const NK_SPLINE* bs)
{
    int cells = 0;
    const NK_NODE* p = bs->node0;
    while (p->prev)
        p = p->prev;
    for (; p; p = p->next)
        if (!p->prev || p->prev->t != p->t)
            ++cells;
    return cells;
}

// A clamped cubic with uniform knots 0 .. n and points on a smooth arc
// (x = i, y = i^2 / 4, z = 1), boxed.
inline NK_SPLINE* MakeCubic(int n)
{
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, n, 0, 0, 1);
    std::vector<double> pts;
    for (int i = 0; i < n + 3; ++i) {
        pts.push_back(i);
        pts.push_back(i * i * 0.25);
        pts.push_back(1.0);
    }
    SetPoints(bs, pts);
    nk_set_bs_box(bs);
    return bs;
}

// A periodic cubic of 4 spans through the square of radius 1 in z = 0.
inline NK_SPLINE* MakePeriodicCubic()
{
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, 4, 0, 2, 1);
    const double sq[4][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    std::vector<double> pts;
    for (int i = 0; i < 7; ++i)
        for (int c = 0; c < 3; ++c)
            pts.push_back(sq[i % 4][c]);
    SetPoints(bs, pts);
    nk_set_bs_box(bs);
    return bs;
}

// A line from P to Q (dim coordinates) on the knots a, b.
inline NK_SPLINE* MakeLine(int dim, const double* P, const double* Q, double a, double b)
{
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, 0, 1, 1, 0, 0, 1);
    *bs->node0->t = a;
    *bs->noden->t = b;
    std::vector<double> pts(P, P + dim);
    pts.insert(pts.end(), Q, Q + dim);
    SetPoints(bs, pts);
    nk_set_bs_box(bs);
    return bs;
}

// Shifts a spline's knot cells by d (each cell once).
inline void ShiftKnots(NK_SPLINE* bs, double d)
{
    NK_NODE* p = bs->node0;
    while (p->prev)
        p = p->prev;
    for (; p; p = p->next)
        if (!p->prev || p->prev->t != p->t)
            *p->t += d;
}

// A curve holding the given splines in ring order.
inline NK_CURVE* MakeCurve(const std::vector<NK_SPLINE*>& splines, int form)
{
    NK_CURVE* c = (NK_CURVE*)nk_new(NK_CURVE_ID);
    c->dim = splines[0]->dim;
    c->form = form;
    c->nbs = (int)splines.size();
    c->bs0 = splines[0];
    const int n = (int)splines.size();
    for (int i = 0; i < n; ++i) {
        splines[i]->next = splines[(i + 1) % n];
        splines[i]->prev = splines[(i + n - 1) % n];
    }
    c->bs = c->bs0;
    c->box = nk_bld_mmbox(c->dim);
    nk_ob_box(c);
    return c;
}

// Writes ob to memory and reads it back: the copy compares equal to ob and
// is returned (the caller frees it). Every proper prefix of the stream is
// refused, and streams with random bytes changed are either refused or
// read into an object that can be checked, printed and freed; the
// sanitizer build catches any stray access or leak on the way.
inline void* StreamRoundTrip(void* ob, int flips = 400)
{
    NK_MEM_BUF* buf = nk_write_mem(ob);
    EXPECT_NE(buf, nullptr);
    if (!buf)
        return nullptr;
    void* back = nk_read_mem(buf);
    EXPECT_NE(back, nullptr);
    if (back) {
        EXPECT_EQ(nk_compare(ob, back), 0);
    }
    for (int32_t n = 0; n < buf->length; ++n) {
        NK_MEM_BUF cut = {n, buf->bytes};
        void* part = nk_read_mem(&cut);
        EXPECT_EQ(part, nullptr) << "prefix " << n;
        nk_free(&part);
    }
    std::mt19937 rng(7);
    std::vector<unsigned char> bytes;
    for (int trial = 0; trial < flips; ++trial) {
        bytes.assign(buf->bytes, buf->bytes + buf->length);
        for (int k = 0; k <= trial % 3; ++k) {
            const size_t at = rng() % bytes.size();
            bytes[at] = trial % 2 ? (unsigned char)rng() : bytes[at] ^ (1u << (rng() % 8));
        }
        NK_MEM_BUF bad = {buf->length, bytes.data()};
        void* got = nk_read_mem(&bad);
        if (got) {
            nk_check(got);
            nk_nbytes(got);
            nk_free(&got);
        }
    }
    nk_mem_buf_free(&buf);
    return back;
}
