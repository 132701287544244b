// cmdtable.cpp: the command table: registers the commands of the program
// at start-up. The later registrations win over earlier ones of the same
// name.
#include "app/app.h"
#include "commands/commands.h"
#include "display/display.h"
#include "files/files.h"
#include "gi/gi.h"

void RegisterCommandTable(void)
{
    // The solid-modelling layer first: the application's own commands of
    // the same names ("Trim", "Help" ...) are registered later and win.
    GI_RegisterCommands();
    RegisterCommand("Open", OpenFile);
    RegisterCommand("Exit", ExitCommand);
    RegisterCommand("NumUndo", NumUndoCommand);
    RegisterCommand("ClearUndo", ClearUndo);
    RegisterCommand("Undo", Undo);
    RegisterCommand("U", Undo);
    RegisterCommand("Redo", Redo);
    RegisterCommand("PrintUndo", PrintUndo);
    RegisterCommand("OpenWS", OpenWSCommand);
    RegisterCommand("SaveWS", SaveWSCommand);
    RegisterCommand("SaveWSAs", SaveWSAsCommand);
    RegisterLayerCommands();
    RegisterSelectionCommands();
    RegisterCplaneCommands();
    RegisterCommand("New", NewFile);
    RegisterCommand("Save", Save);
    RegisterCommand("SaveAs", SaveAs);
    RegisterCommand("Merge", MergeFile);
    RegisterCommand("Import", MergeFile);
    RegisterCommand("Export", ExportFile);
    RegisterViewCommands();
    // Circles, arcs, polygons, rectangles, planes and solid primitives
    RegisterShapeCommands();
    RegisterCommand("CreatePCurves", CreatePCurvesCommand);
    // Object classes
    RegisterCommand("SetHotspot", SetHotspotCommand);
    RegisterCommand("MeshDensity", MeshDensityCommand);
    RegisterCommand("Point", PointCommand);
    RegisterCommand("Spotlight", SpotlightCommand);
    RegisterCommand("PointsOn", PointsOnCommand);
    RegisterCommand("PointsOff", PointsOffCommand);
    // Lines, polylines and transforms of the selection
    RegisterLineCommands();
    RegisterTransformCommands();
}
