// nk_init_fixture.h: a test suite whose tests need the kernel started once.
#pragma once
#include <gtest/gtest.h>

#include "kernel/nk.h"

struct NkInitTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool done = false;
        if (!done)
            nk_init();
        done = true;
    }
};
