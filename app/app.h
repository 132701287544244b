// app.h: the application core: start-up and the main loop, the command
// registry and buffer, the console, scene headers, undo, layers, settings
// and interactive input. Application functions return 1 (or a pointer) on
// success and 0 (or null) on failure or cancel.
//
// The chief header: it includes one header per concept, and a unit may
// include only those it needs. It does not bring in the toolkit: units that
// call it include src/hr/hr.h, and the display-tree node, which holds a
// toolkit curve, is declared in app/displaynode.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/wintypes.h"
#include "src/nk/nkbez.h"
#include "src/zk_print.h"

#include "app/callbacks.h"
#include "app/console.h"
#include "app/list.h"
#include "app/vector.h"
#include "app/scene.h"
#include "app/undo.h"
#include "app/command.h"
#include "app/text.h"
#include "app/layers.h"
#include "app/startup.h"
#include "app/debugcmds.h"
#include "app/pump.h"
#include "app/settings.h"
#include "app/statusbar.h"
#include "app/objects.h"
#include "app/meshclass.h"
#include "app/nkobject.h"
#include "app/getpoint.h"
#include "app/osnap.h"
#include "app/arm.h"
#include "app/shapes.h"
#include "app/cplane.h"
#include "app/select.h"
#include "app/getobj.h"

// ZK_PENDING and ZkReportPending, the placeholders for routines that are
// not built yet: see src/zk_print.h.
