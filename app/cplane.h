// cplane.h: the construction-plane, grid, ortho and snap commands
// (app/cplane.cpp, app/osnap.cpp) and the rectangle inputs.
#pragma once

struct RectangleSpec;


int CplaneTopCommand(void);
int CplaneFrontCommand(void);
int CplaneRightCommand(void);
int CplaneObjectCommand(void);
int CplaneViewCommand(void);
int CplaneOriginCommand(void);
int RotateCplaneXCommand(void);
int RotateCplaneYCommand(void);
int RotateCplaneZCommand(void);
int RotateCplaneNegXCommand(void);
int RotateCplaneNegYCommand(void);
int RotateCplaneNegZCommand(void);
int CplaneZCommand(void);
int CplaneXCommand(void);
int ThreeCplaneCommand(void);
int VCplaneCommand(void);
int GridSizeCommand(void);
int GridSectionsCommand(void);
int GridThickCommand(void);
int ShowGridCommand(void);
int SnapSizeCommand(void);
int OrthoAngleCommand(void);
int OrthoCommand(void);
int GridSnapCommand(void);
int SnapCommand(void);         // "s" and "Snap"
int OrthoToggleCommand(void);  // "o"
int OsnapCommand(void);
int NosnapCommand(void);
int ProjectOsnapCommand(void);
void RegisterCplaneCommands(void);
// Rectangle inputs: 1 with the rectangle (lengths signed), 0 on cancel or
// degenerate input.
int GetThreePointRectangle(RectangleSpec* out);
int GetVerticalRectangle(RectangleSpec* out);
