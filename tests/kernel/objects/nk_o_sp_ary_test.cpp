// Point grids: the builder, the link checks, the stream form and print.
#include "tests/kernel/nk_o_fixture.h"

namespace nk_o_sp_ary_test {

static NK_SP_ARRAY* Grid(int nu, int nv, int dim)
{
    NK_SP_ARRAY* a = nk_bld_sp_array(nu, nv, dim);
    int k = 0;
    for (NK_SPNODE* row = a->sp1; row; row = row->vnext)
        for (NK_SPNODE* nd = row; nd; nd = nd->unext, ++k)
            for (int c = 0; c < dim; ++c)
                nd->Pw[c] = 10 * k + c;
    return a;
}

TEST(nk_o_sp_ary, BuildCheckAndStream)
{
    NkStart();
    NK_SP_ARRAY* one = nk_bld_sp_array(1, 1, 2);
    EXPECT_EQ(one->sp1, one->spn);
    nk_free((void**)&one);

    NK_SP_ARRAY* a = Grid(2, 2, 3);
    EXPECT_EQ(a->spn, a->sp1->unext->vnext);
    nk_ob_box(a);
    EXPECT_EQ(nk_check(a), 0);
    NK_MEM_BUF* buf = nk_write_mem(a);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf->length, (int)sizeof("NK_SP_ARRAY") + 12 + 96 + 4 + 48);
    nk_mem_buf_free(&buf);
    NK_SP_ARRAY* back = (NK_SP_ARRAY*)StreamRoundTrip(a);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->spn, back->sp1->unext->vnext);
    EXPECT_EQ(back->spn->Pw[0], 30.0);
    EXPECT_EQ(nk_check(back), 0);
    nk_free((void**)&back);

    // Broken links, each on a fresh 3 x 2 grid of 1-D points.
    NK_SP_ARRAY* g = Grid(3, 2, 1);
    nk_ob_box(g);
    EXPECT_EQ(nk_check(g), 0);
    NK_SPNODE* mid = g->sp1->unext;
    NK_SPNODE* up = mid->vnext;
    mid->vnext = nullptr;
    EXPECT_EQ(nk_check(g), 13);
    mid->vnext = up;
    mid->unext->uprev = g->sp1;
    EXPECT_EQ(nk_check(g), 20);
    mid->unext->uprev = mid;
    g->nv = 3;
    EXPECT_EQ(nk_check(g), 13);
    g->nv = 2;
    // An empty array checks without its box being looked at.
    NK_SPNODE* sp1 = g->sp1;
    NK_SPNODE* spn = g->spn;
    g->nu = g->nv = 0;
    g->sp1 = g->spn = nullptr;
    g->box->min[0] = 1.0;
    g->box->max[0] = -1.0;
    EXPECT_EQ(nk_check(g), 0);
    g->nu = 3;
    g->nv = 2;
    g->sp1 = sp1;
    g->spn = spn;
    EXPECT_EQ(nk_check(g), 23);
    nk_free((void**)&g);
    nk_free((void**)&a);
}

TEST(nk_o_sp_ary, PrintTopRowFirst)
{
    NkStart();
    NK_SP_ARRAY* a = Grid(2, 1, 2);
    NkPrinted().clear();
    EXPECT_EQ(nk_print(a, 2), 0);
    const std::string& t = NkPrinted();
    EXPECT_NE(t.find("         0         10 \n         1         11 \n     (->sp1)\n"),
              std::string::npos)
        << t;
    nk_free((void**)&a);
}

// Grid sizes in a stream whose products pass the limit are refused before
// anything is allocated, also when nu * nv * dim would not fit 64 bits.
TEST(nk_o_sp_ary, StreamCountsBeyondTheLimitRefused)
{
    NkStart();
    NK_SP_ARRAY* a = Grid(2, 2, 3);
    nk_ob_box(a);
    NK_MEM_BUF* buf = nk_write_mem(a);
    ASSERT_NE(buf, nullptr);
    const size_t at = sizeof("NK_SP_ARRAY");  // dim, nu, nv follow the class name
    const struct {
        int32_t dim, nu, nv;
    } cases[] = {
        {3, INT32_MAX, INT32_MAX},
        {64, INT32_MAX, INT32_MAX},
        {16, 1 << 30, 1 << 30},  // the product is 2^64: 0 when it wraps
        {1, 1 << 15, 1 << 14},   // 2^29 coordinates
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes(buf->bytes, buf->bytes + buf->length);
        memcpy(&bytes[at], &c.dim, 4);
        memcpy(&bytes[at + 4], &c.nu, 4);
        memcpy(&bytes[at + 8], &c.nv, 4);
        NK_MEM_BUF forged = {buf->length, bytes.data()};
        void* back = nk_read_mem(&forged);
        EXPECT_EQ(back, nullptr) << c.dim << " " << c.nu << " " << c.nv;
        nk_free(&back);
    }
    nk_mem_buf_free(&buf);
    nk_free((void**)&a);
}

}  // namespace nk_o_sp_ary_test
