// renderclip.h: the polygon clipping both renderers share, written once for
// their vertex records. A vertex record has an `outcode` field; bit 16
// marks a vertex nearer than the near plane.
#pragma once

enum { RENDER_CLIP_ROOM = 50 };

// Clips a polygon against the sides 1 (left), 2 (right), 4 (row 0) and 8
// (last row) in that order, each stage into its own buffer of
// RENDER_CLIP_ROOM vertices. cut(u, v, side, out) makes the vertex where
// u-v crosses a side, false to stop. 1 when every vertex left is inside
// (an empty stage ends with success and no vertices), else 0.
template <class V, class Cut>
int ClipPolygonSides(const V* in, int count, V* out, int* out_count, Cut cut)
{
    static const int sides[4] = {1, 2, 4, 8};
    V stage[3][RENDER_CLIP_ROOM];
    const V* src = in;
    int n = count;
    for (int s = 0; s < 4; s++) {
        V* dst = s == 3 ? out : stage[s];
        const int bit = sides[s];
        int m = 0;
        if (n == 0) {
            *out_count = 0;
            return 1;
        }
        auto put = [&](const V& v) {
            if (m < RENDER_CLIP_ROOM)
                dst[m++] = v;
        };
        auto cross = [&](const V& u, const V& v) {
            V c;
            if (!cut(u, v, bit, &c))
                return false;
            put(c);
            return true;
        };
        if (!(src[0].outcode & bit))
            put(src[0]);
        for (int i = 1; i < n; i++) {
            const V& u = src[i - 1];
            const V& v = src[i];
            const bool uin = !(u.outcode & bit), vin = !(v.outcode & bit);
            if (uin && vin) {
                put(v);
            } else if (uin || vin) {
                if (!cross(u, v))
                    return 0;
                if (vin)
                    put(v);
            }
        }
        const V& l = src[n - 1];
        const V& f = src[0];
        if (!(l.outcode & bit) != !(f.outcode & bit) && !cross(l, f))
            return 0;
        src = dst;
        n = m;
    }
    *out_count = n;
    for (int i = 0; i < n; i++)
        if (out[i].outcode)
            return 0;
    return 1;
}

// The polygon left of triangle A, B, C in front of the near plane: the
// triangle itself, a triangle (two vertices behind) or a quadrilateral (one
// behind), in the triangle's vertex order; zcut(p, q, out) makes the vertex
// where p-q meets the plane, false to drop the face. Returns the vertex
// count (0: dropped) and the number behind in *behind.
template <class V, class ZCut>
int ClipTriangleNear(const V* A, const V* B, const V* C, V* poly, int* behind, ZCut zcut)
{
    const V* tri[3] = {A, B, C};
    int k = 0;
    *behind = 0;
    for (int j = 0; j < 3; j++)
        *behind += (tri[j]->outcode & 16) ? 1 : 0;
    switch (*behind) {
    case 0:
        poly[0] = *A, poly[1] = *B, poly[2] = *C;
        return 3;
    case 2:
        while (tri[k]->outcode & 16)
            k++;
        poly[0] = *tri[k];
        if (!zcut(tri[k], tri[(k + 1) % 3], &poly[1]) || !zcut(tri[k], tri[(k + 2) % 3], &poly[2]))
            return 0;
        return 3;
    case 1:
        while (!(tri[k]->outcode & 16))
            k++;
        if (!zcut(tri[k], tri[(k + 1) % 3], &poly[0]) ||
            !zcut(tri[(k + 2) % 3], tri[k], &poly[3]))
            return 0;
        poly[1] = *tri[(k + 1) % 3], poly[2] = *tri[(k + 2) % 3];
        return 4;
    default:
        return 0;
    }
}
