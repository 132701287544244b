// gi_typed.h: runs an input request of the layer on typed lines, keeping
// what it printed.
#pragma once
#include "app/app.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

template <class F>
int RunTyped(std::initializer_list<const char*> typed, F request, std::string* out)
{
    for (const char* t : typed) QueueCommandText(t);
    testing::internal::CaptureStdout();
    const int r = request();
    *out = testing::internal::GetCapturedStdout();
    return r;
}
