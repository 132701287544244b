// nk_stream_check.h: damaged streams of an object: every proper prefix must
// be refused, and flipped bytes must give a refusal or an object that can be
// checked, printed and freed (the sanitizer build reports any leak or stray
// access).
#pragma once
#include "kernel/nk.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zktest {

inline void ExpectPrefixesRefused(void* ob)
{
    NK_MEM_BUF* buf = nk_write_mem(ob);
    ASSERT_NE(buf, nullptr);
    for (int32_t n = 1; n < buf->length; ++n) {
        NK_MEM_BUF cut = {n, buf->bytes};
        void* back = nk_read_mem(&cut);
        EXPECT_EQ(back, nullptr) << "prefix " << n << " of " << buf->length;
        nk_free(&back);
    }
    nk_mem_buf_free(&buf);
}

inline void ExpectFlipsSafe(void* ob, int trials)
{
    NK_MEM_BUF* buf = nk_write_mem(ob);
    ASSERT_NE(buf, nullptr);
    std::mt19937 rng(2026);
    std::vector<unsigned char> bytes;
    for (int trial = 0; trial < trials; ++trial) {
        bytes.assign(buf->bytes, buf->bytes + buf->length);
        for (int k = 0; k <= trial % 3; ++k) {
            const size_t at = rng() % bytes.size();
            bytes[at] = trial % 2 ? (unsigned char)rng() : bytes[at] ^ (1u << (rng() % 8));
        }
        NK_MEM_BUF bad = {buf->length, bytes.data()};
        void* back = nk_read_mem(&bad);
        if (back) {
            nk_check(back);
            nk_print(back, 3);
            nk_free(&back);
        }
    }
    nk_mem_buf_free(&buf);
}

}  // namespace zktest
