// gi_bool_touch_families.h: the touching table's families
// (gi_bool_touch_test.cpp), for the tables that run them placed elsewhere.
#pragma once
#include "tests/support/bool_table.h"

namespace gi_bool_touch_test {

// The families and their number.
const booltable::Family* TouchingFamilies(int* count);

}  // namespace gi_bool_touch_test
