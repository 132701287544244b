// hr_owned.h: a curve record that frees the arrays a toolkit routine made
// for it when the test ends.
#pragma once
#include <cstdlib>

#include "src/hr/hr.h"

struct OwnedNurb {
    HR_Nurb c = {};
    OwnedNurb() = default;
    OwnedNurb(const OwnedNurb&) = delete;
    OwnedNurb& operator=(const OwnedNurb&) = delete;
    ~OwnedNurb()
    {
        std::free(c.cv);
        std::free(c.knot);
    }
};
