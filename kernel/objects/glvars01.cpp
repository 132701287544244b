// glvars01: the check switch. While it is on, the construction interface
// checks every object it builds and fails a construction whose check fails.
#include "kernel/objects/nk_objects.h"

static int check_switch = 1;

void nk_check_on() { check_switch = 1; }
void nk_check_off() { check_switch = 0; }
int nk_q_check_on() { return check_switch ? 1 : 0; }
