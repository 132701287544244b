// display.h: viewports, display and rendering: the viewport record and list,
// view undo, screen rectangles and world boxes, back buffers with the
// software line rasteriser and blitting, and the picture library (DIBs and
// the program's palettes).
//
// The chief header: it includes one header per concept, and a unit may
// include only those it needs. The display stands on the application's
// geometry helpers (app/vector.h, app/shapes.h, app/list.h), not on the
// application: a display unit that asks for input or reads the scene
// includes the narrow application header of what it uses. Console output
// goes through src/zk_print.h, as in the toolkit and the kernel.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/callbacks.h"
#include "app/list.h"
#include "app/shapes.h"
#include "app/vector.h"
#include "platform/wintypes.h"
#include "src/zk_print.h"

#include "display/dib.h"
#include "display/palette.h"
#include "display/viewport.h"
#include "display/backbuffer.h"
#include "display/projection.h"
#include "display/dlist.h"
#include "display/regen.h"
#include "display/viewnav.h"
#include "display/rendersettings.h"
#include "display/drawprim.h"
#include "display/namedview.h"
#include "display/bitmapfile.h"
#include "display/colordlg.h"
#include "display/trace.h"
