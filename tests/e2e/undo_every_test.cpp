// Undo and Redo after every kind of command that changes the model: on a
// small scene each command runs with typical input, then "Undo" must give
// back exactly the scene before it and "Redo" exactly the scene after it,
// object by object (class, layer, colour, value, names, user strings and
// the class's own chunk bytes; the order of the objects is free). Each
// command runs in a forked copy of the program that built the scene.
#include "app/app.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/arm.h"
#include "support/forkeach.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace undo_every_test {

namespace {

// One object of each kind (zktest::kEveryKindScene) and two crossing lines
// beside them.
std::vector<const char*> Scene()
{
    std::vector<const char*> lines = zktest::kEveryKindScene;
    lines.push_back("Line -6,1,0 -2,1,0");
    lines.push_back("Line -3,0,0 -3,3,0");
    return lines;
}

// One case: the command's input, items separated by ';': "@x,y,z" a click
// at a world point in Top ("@Front x,y,z" in another viewport), "=text"
// the answer of the next dialog, "?text" the answer of the next message
// box, "~path" the answer of the next file dialog, "%x,y,z,pedal ..." the
// digitizer arm's updates (the stand-in driver is there when a case has
// them), anything else a typed line. Items before a '|' prepare the scene
// and are not undone.
struct Case {
    const char* name;
    const char* input;
};

// Transforms of the selection: each replaces or copies objects.
const Case kTransforms[] = {
    {"Move", "Move;@-5,1,0;;0,0,0;1,1,0"},
    {"Move several kinds", "Move;@-4,4,0;@0,-6,0;@-4,-6,0;@7.5,0,0;;0,0,0;0,10,0"},
    {"Copy", "Copy;@-4,4,0;@0,-6,0;@-4,-6,0;;0,0,0;0,10,0;"},
    {"Rotate", "Rotate;@-5,1,0;;0,0,0;30"},
    {"Scale", "Scale;@-5,1,0;;0,0,0;2"},
    {"Mirror", "Mirror;@-5,1,0;;0,0,0;0,1,0"},
    {"Rotate3D", "Rotate3D;@-5,1,0;;0,0,0;0,0,1;30"},
    {"Align", "Align;@-5,1,0;;0,0,0;1,0,0;5,5,0;6,6,0"},
    {"Array", "Array;@-5,1,0;;2;2;1;0,0,0;1,1,0"},
    {"ArrayPolar", "ArrayPolar;@-5,1,0;;0,0,0;3;360"},
    {"ArrayCurve", "ArrayCurve;@-4,4,0;;@-5,1,0;3"},
    {"Bend", "Bend;@-5,1,0;;-6,1,0;-2,1,0;-2,2,0"},
    {"Taper", "Taper;@-5,1,0;;-6,0,0;-2,0,0;1;2"},
    {"Twist", "Twist;@6,-3.5,0;;0,-5,0;10,-5,0;45"},
    {"Shear", "Shear;@-5,1,0;;-6,1,0;-2,1,0;-2,2,0"},
    {"Stretch", "Stretch;@-5,1,0;;-6,1,0;-2,1,0;-2,2,0"},
    {"Delete", "Delete;@-5,1,0;"},
    {"Delete several kinds", "Delete;@-4,4,0;@0,-6,0;@-4,-6,0;@7.5,0,0;"},
    {"DeleteAll", "DeleteAll"},
};

// Commands that add curves, points, lights and annotations.
const Case kCurves[] = {
    {"Point", "Point 5,5,0"},
    {"Spotlight", "Spotlight 0,8,0 1 0,8,5"},
    {"AnnotateDot", "AnnotateDot;hello;5,5,0"},
    {"AnnotateArrow", "AnnotateArrow;5,5,0;6,6,0"},
    {"AnnotateArrowhead", "AnnotateArrowhead;@-5,1,0"},
    {"Line", "Line 0,6,0 3,6,0"},
    {"Lines", "Lines;0,6,0;1,7,0;2,6,0;"},
    {"Polyline", "Polyline;0,6,0;1,7,0;2,6,0;"},
    {"Pline", "Pline;0,6,0;1,7,0;2,6,0;"},
    {"Curve", "Curve;0,6,0;1,7,0;2,6,0;3,7,0;"},
    {"InterpCrv", "InterpCrv;0,6,0;1,7,0;2,6,0;3,7,0;"},
    {"Circle", "Circle 0,8,0 1"},
    {"2Circle", "2Circle 0,6,0 2,6,0"},
    {"3Circle", "3Circle 0,6,0 1,7,0 2,6,0"},
    {"Arc", "Arc 0,8,0 1,8,0 0,9,0"},
    {"3Arc", "3Arc 0,6,0 1,7,0 2,6,0"},
    {"DirArc", "DirArc 0,6,0 0,7,0 2,6,0"},
    {"Ellipse", "Ellipse 0,8,0 2,8,0 1"},
    {"Rectangle", "Rectangle 0,6,0 2,7,0"},
    {"3Rectangle", "3Rectangle 0,6,0 2,6,0 2,8,0"},
    {"Polygon", "Polygon;5;0,8,0;1,8,0"},
    {"PolygonEdge", "PolygonEdge;5;0,6,0;1,6,0"},
    {"Conic", "Conic 0,6,0 1,7,0 2,6,0 0.5"},
    {"Helix", "Helix;2;0,8,0;1;0,8,3"},
    {"Spiral", "Spiral;2;0,8,0;1;0.5;0,8,3"},
    {"Bisector", "Bisector 0,6,0 1,6,0 0,7,0 1"},
    {"CLine", "CLine;@-5,1,0;-1,3,0"},
    {"CArc", "CArc;@-5,1,0;-1,3,0;90"},
    {"Offset", "Offset;1;@-5,1,0;-4,3,0;"},
    {"IntersectCrv", "IntersectCrv;@-5,1,0;@-3,2.5,0"},
    {"Normal", "Normal;@2,0,0;@2,0,0;1"},
};

// Commands that add surfaces, solids and meshes.
const Case kSurfaces[] = {
    {"Plane", "Plane 0,6,0 2,8,0"},
    {"3plane", "3plane 0,6,0 2,6,0 2,8,0"},
    {"box", "box 0,6,0 2,8,0 1"},
    {"3box", "3box 0,6,0 2,6,0 2,8,0 1"},
    {"Sphere", "Sphere 0,8,0 1"},
    {"2Sphere", "2Sphere 0,8,0 2,8,0"},
    {"3Sphere", "3Sphere 0,6,0 1,7,0 2,6,0"},
    {"PolarSphere", "PolarSphere 0,8,0 1"},
    {"cylinder", "cylinder 0,8,0 1 0,8,2"},
    {"cone", "cone 0,8,0 1 0,8,2"},
    {"tcone", "tcone 0,8,0 1 0.5 0,8,2"},
    {"Tube", "Tube 0,8,0 1 0.5 0,8,2"},
    {"Torus", "Torus 0,8,0 2 0.5"},
    {"Extrude", "Extrude;@-5,1,0;0,0,0;2"},
    {"ExtrudeCrvToPt", "ExtrudeCrvToPt;@-5,1,0;-4,1,3"},
    {"Pipe", "Pipe;@-5,1,0;0.2;0.2"},
    {"SrfSum", "SrfSum;@-5,1,0;@-3,2.5,0"},
    {"MeshPlane", "MeshPlane 0,6,0 2,8,0"},
    {"MeshBox", "MeshBox 0,6,0 2,8,0 1"},
    {"MeshSphere", "MeshSphere 0,8,0 1"},
    {"MeshCylinder", "MeshCylinder 0,8,0 1 0,8,2"},
    {"MeshCone", "MeshCone 0,8,0 1 0,8,2"},
    {"rev (solid layer)", "kmrev;@-5,1,0;0,0,0;0,1,0;0;360"},
    {"xtrdc (solid layer)", "kmxtrdc;@6,-3.5,0;1"},
};

// Edits of existing objects: each replaces what it changes.
const Case kEdits[] = {
    {"Trim", "Trim;@-3,2.5,0;;@-5,1,0;"},
    {"Split", "Split;@-5,1,0;@-3,2.5,0;"},
    {"Fillet", "Fillet;@-5,1,0;@-3,2.5,0"},
    {"Chamfer", "Chamfer;@-5,1,0;@-3,2.5,0"},
    {"CurveBlend", "CurveBlend;@-2.1,1,0;@-3,2.9,0"},
    {"InsertKnot", "InsertKnot;@-5,1,0;@-4,1,0"},
    {"InsertKnotSrf", "InsertKnotSrf;@2,0,0;@2,0,0"},
    {"CurveSeam", "CurveSeam;@6,-3.5,0;@6,-6.5,0"},
    {"Dir", "Dir;@-5,1,0;Flip;"},
    {"EndBulge", "EndBulge;@-5,1,0;"},
    {"flip (solid layer)", "kmflip;@2,0,0"},
    {"explode (solid layer)", "kmexplode;@7.5,0,0"},
};

// More curve and surface tools of the application.
const Case kTools[] = {
    {"Vline", "Vline;0,6,0;2"},
    {"VPlane", "VPlane;0,6,0;4,6,0;-2"},
    {"VRectangle", "VRectangle;0,6,0;4,6,0;2"},
    {"Ellipsoid", "Ellipsoid;1,8,0;4,8,0;2;4"},
    {"Extend", "Line -8,0,0 -8,3,0|Extend;@-8,2,0;;@-5.9,1,0;"},
    {"ExtendSrf", "ExtendSrf;@4,2,0;5,2,0"},
    {"ExtendSrfPt", "ExtendSrfPt;@4,2,0;5,2,0"},
    {"LineTT", "Circle 6,-9,0 1|LineTT;@7.5,-5,0;@7,-9,0"},
    {"LinePP", "Line -6,3,1 -2,3,1|LinePP;@-5,1,0;@-5,3,1"},
    {"TanLine", "TanLine;@-5,1,0;-5,3,0"},
    {"PerpLine", "PerpLine;@-5,1,0;2"},
    {"CArcPt", "CArcPt;@-2.1,1,0;-1,3,0"},
    {"CircleTTR", "CircleTTR;@-5,1,0;@-3,2.5,0;0.5"},
    {"ArcTTR", "ArcTTR;@-5,1,0;@-3,2.5,0;0.5"},
    {"CircleTTT", "Line -6,3,0 -2,3,0|CircleTTT;@-5,1,0;@-3,2.5,0;@-5,3,0"},
    {"PConic", "PConic;@-5,1,0;3;4;0.5"},
    {"EdgeSrf", "Line -6,3,0 -2,3,0;Line -6,1,0 -6,3,0;Line -2,1,0 -2,3,0|"
                "EdgeSrf;@-5,1,0;@-5,3,0;@-6,2,0;@-2,2,0"},
    {"SrfBlend", "Plane 5,5,1 7,7,1|SrfBlend;@3.9,3.9,0;@5.1,5.1,1"},
    {"Flowline", "Flowline;@2,2,0;u;@2,2,0"},
    {"ClosePoint", "ClosePoint;@3,3,0;2,2,5"},
    {"FixCurveEnd", "Line -6,3,0 -2,3,0|FixCurveEnd;@-2.1,1,0;@-2.1,3,0"},
    {"CurveBlendPerp", "Line -6,3,0 -2,3,0|CurveBlendPerp;@-2.5,1,0;@-4,1,0;@-2.5,3,0;@-4,3,0"},
    {"InterpCrvSrf", "InterpCrvSrf;@2,2,0;@1,1,0;@2,3,0;@3,1,0;"},
    {"SrfPoints", "SrfPoints;0,6,0;1,6,0;0,7,0;"},
    {"Sculpt", "All;Polyline;-5,6,0;5,6,0;5,12,0;|Sculpt;0,8,0;0,1,0"},
    {"OldSweep", "Line -6,3,0 -2,3,0;Line -6,1,0 -6,3,0|OldSweep;@-5,1,0;@-5,3,0;@-6,2,0;"},
    {"TestCircle", "TestCircle;0,8,0;2"},
    {"TestRefit", "TestRefit;@-5,1,0"},
    {"Test", "Test;@-2.1,1,0;2;9,1,0"},
    {"TestHelix", "TestHelix;@-5,1,0"},
    {"Curvature", "Curvature;@7.5,-5,0;@6,-3.5,0"},
    {"CurveEdit", "CurveEdit;@7.5,-5,0;@7.5,-5,0;8,-5,0"},
    {"srf1crv", "srf1crv;@7.5,-5,0"},
    {"CreatePCurves", "CreatePCurves;@2,0,0"},
    {"oldmesh", "SelSolid|oldmesh"},
    {"Mesh", "SelSolid|=Maximum Angle = 30;=OK;Mesh"},
    // A merged model file adds a copy of every object, the mesh too.
    {"Merge", "SaveAs u.3dm|Merge u.3dm"},
    {"readiges (solid layer)", "SelSolid;~u.igs;Export|~u.igs;?No;?No;?No;?No;kmreadiges"},
    {"PictureFrame", "~frame.bmp;PictureFrame;0,6,0;4,6,0"},
};

// The text command needs its font.
const Case kText[] = {
    {"Text", "=Font = DejaVu Sans;=Text = O;=Height = 2;=Depth = 1;=Create Curves = 1;"
             "=Create Splines = 1;=OK;Text"},
};




// Curves sketched with the mouse and points and surfaces taken from a
// quick rendering's depth buffer.
const Case kSketches[] = {
    {"CurveSketch", "CurveSketch;&-4,6,0"},
    {"CurveSketchSrf", "CurveSketchSrf;@2,0,0;&2,2,0"},
    {"ZBufferPoints", "Sphere 0,8,0 2;QRenderAll;|ZBufferPoints;^-0.5,7.5,0 0.5,8.5,0"},
    {"ZBufferSrf", "Sphere 0,8,0 2;QRenderAll;|ZBufferSrf;^-1,7,0 1,9,0"},
    {"ZBufferSketch", "Sphere 0,8,0 2;QRenderAll;|ZBufferSketch;&0,8,0"},
};


// Curves of the solid-modelling layer (each name also runs with "km" before
// it; the clicks pick the crossing lines, the circle and the plane).
const Case kLayerCurves[] = {
    {"helix", "kmhelix;0,8,0;0,8,1;1,8,0;1;1;1;2;"},
    {"torhelix", "kmtorhelix;0,8,0;5,8,0;1;0,8,1;3"},
    {"ellipse", "?No;kmellipse;0,8,0;2,8,0;0,9,0"},
    {"bez", "kmbez;0,8,0;1,9,0;3,8,0;"},
    {"conic", "kmconic;0,6,0;1,7,0;2,6,0;1,6.6,0"},
    {"cloft", "kmcloft;0,6,0;1,7,0;2,6,0;3,7,0;;"},
    {"tan", "kmtan;@-5,1,0;@-5,1,0;2"},
    {"perp", "kmperp;@2,2,0;@2,2,0;2"},
    {"ctan", "kmctan;@7.5,-5,0;9,-5,0"},
    {"clspt", "?Yes;kmclspt;@-5,1,0;-5,2,0"},
    {"cxfillet", "kmcxfillet;@-5,1,0;@-3,2.5,0;0.5"},
    {"fltc", "kmfltc;@-5,1,0;@-3,2.5,0"},
    {"cintrp", "kmcintrp;0,8,0;1,9,0;2,8,0;3,9,0;;;;;"},
    {"blndc", "kmblndc;near;@-5,1,0;near;@-3,2.5,0"},
    {"align", "kmalign;@-5.9,1,0;-6,1,0;-6,3,0"},
    {"cxtnd", "?Yes;kmcxtnd;@-2.1,1,0;Line;1"},
    {"xtndb", "Line 1,2,0 3,3,0|kmxtndb;@2,2.5,0;@2,0,0"},
    {"cof", "kmcof;@3,3,0;@0.5,3,0;1.5,3,0;@2,3.5,0;@3,3.5,0;;4,3.5,0"},
    {"cofoff", "kmcofoff;@2,0.5,0;@2,2,0;@2,1.5,0;0.5"},
    {"cbf", "Plane 5,5,1 7,7,1|kmcbf;@2,0,0;@1,1,0;@6,5,1;@6,6,1"},
    {"flowline", "kmflowline;@2,2,0;@2,2,0"},
    {"updeg", "kmupdeg;@-5,1,0;3"},
    {"testaddkn", "kmtestaddkn;@-5,1,0;@-4,1,0"},
    {"flatten", "kmflatten;@7.5,-5,0;@6,-3.5,0;@4.5,-5,0"},
    {"smooth", "?No;kmsmooth;@7.5,-5,0;;C2"},
    {"improve", "kmimprove;@7.5,-5,0;"},
    {"beaut", "kmbeaut;@-5,1,0;@-3,2.5,0;"},
    {"c2view", "InterpCrv;0,6,0;2,6.5,0;4,8,0;;InterpCrv;0,5,0;2,5,0.5;4,5,2;|"
               "kmc2view;@2,6.5,0;@Front 2,5,0.5;0.002"},
    {"divide", "kmdivide;@-5,1,0;4"},
    {"measure", "kmmeasure;@-5,1,0;1"},
    {"cob", "kmcob;@2,2,0"},
    {"contour", "kmcontour;@7.5,0,0;;0,0,0;0,0,1;0.5"},
    {"sect", "kmsect;@7.5,0,0;;5,1,0;10,1,0"},
    {"refl", "Sphere 0,8,0 1|?Yes;kmrefl;@1,8,0;"},
    {"horizon", "Sphere 0,8,0 1|kmhorizon;@1,8,0;"},
    {"dup", "kmdup;edge;=OK;@7.5,0,0"},
    {"volume (a point at the centroid)", "kmvolume;@7.5,0,0"},
};

// Surfaces and solids of the solid-modelling layer.
const Case kLayerSurfaces[] = {
    {"rule", "Line -6,3,0 -2,3,0|kmrule;@-5,1,0;@-5,3,0;"},
    {"loft", "Line -6,3,0 -2,3,0;Line -6,4,1 -2,4,1|kmloft;@-5,1,0;@-5,3,0;@-5,4,1;;"},
    {"sweep1", "kmsweep1;@-5,1,0;;@-3,2.5,0;"},
    {"sweep2", "Line -6,3,0 -2,3,0;Line -6,1,0 -6,3,0;Line -2,1,0 -2,3,0|"
               "kmsweep2;@-6,2,0;@-2,2,0;;@-5,1,0;@-5,3,0;"},
    {"sxtrd", "kmsxtrd;@7.5,-5,0;2"},
    {"fcone", "kmfcone;@7.5,-5,0;6,-5,3;;"},
    {"ffp", "kmffp;0,6,0;2,6,0;2,8,0;0,8,0"},
    {"ffc", "Line -6,3,0 -2,3,0|?No;kmffc;@-5,1,0;@-5,3,0;"},
    {"patch", "?No;kmpatch;@7.5,-5,0;;"},
    {"srfcloud", "kmsrfcloud;@-5,1,0;@-3,2.5,0;@7.5,-5,0;;"},
    {"flatsrf", "Line -6,3,1 -2,3,1|kmflatsrf;@-5.9,1,0;@-5.9,3,1;4"},
    {"offset", "kmoffset;@2,2,0;1"},
    {"pull", "Line 0.7,1.3,1 3.3,2.7,1|kmpull;@2,2,0;@1.5,1.731,1;"},
    {"proj", "Line 0.7,1.3,1 3.3,2.7,1|kmproj;@2,0,0;@1.5,1.731,1;"},
    {"int", "box 1,1,-1 2,2,-1 2|kmint;@2,0,0;@1.5,1,0"},
    {"ssx", "box 1,1,-1 2,2,-1 2|kmssx;@2,0,0;=OK;@1.5,1,0;;"},
    {"ffx", "box 1,1,-1 2,2,-1 2|?No;kmffx;@2,0,0;=OK;@1.5,1,0;;"},
    {"fltf", "VPlane 1,1,0 3,1,0 2|kmfltf;@2,0,0;@Front 2,1,1;;0.5"},
    // On a box whose side edges' continuity is not yet known: neither the
    // crease test of the shell's edges nor the pick of a side edge may leave
    // the codes they work out behind in the box (the file holds them).
    {"flte", "kmflte;shell;@7.5,0,0;0.5"},
    {"flte (picked edges)", "kmflte;edge;=OK;@Front 6,0,1;;0.5"},
    {"vrbe", "?Yes;kmvrbe;edge;=OK;@7.5,0,2;0.5;;"},
    {"vrbf", "VPlane 1,1,0 3,1,0 2|?Yes;kmvrbf;@2,0,0;@Front 2,1,1;0.5;;"},
    {"vrbfs", "VPlane 1,1,0 3,1,0 2|?Yes;kmvrbfs;;@2,0,0;@Front 2,1,1;0.5;;"},
    {"blndf", "VPlane 1,1,0 3,1,0 2;Line 1,1,1.5 3,1,1.5|"
              "?Yes;kmblndf;@2,0,0;=OK;@1.1,0.5,0;@Front 2,1,1;@Front 1.1,1,1.5;;"},
    {"rb", "kmrb;=OK;@7.5,0,2;0.5"},
    // Three fillets of a box's corner, the box deleted: each fillet is
    // replaced by its piece and a patch added.
    {"corner", "box 0,6,0 3,9,0 2;kmflte;edge;=OK;@Perspective 1.5,6,2;=OK;@Perspective 0,7.5,2;"
               "=OK;@Perspective 0,6,1;;0.5;Delete;@3,7.5,0;|"
               "kmcorner;@1.5,6.15,0;@0.15,7.5,0;@Front 0.15,6,1"},
    {"ffblend", "VPlane 1,1,0 3,1,0 2|kmffblend;@2,0,0;@Front 2,1,1;0.5"},
};

// Edits of the solid-modelling layer: booleans, trims, joins and edges.
const Case kLayerEdits[] = {
    {"bu", "box 7,1,0 10,4,0 2|kmbu;=OK;@6,0.5,0;=OK;@10,3.5,0"},
    {"bi", "box 7,1,0 10,4,0 2|kmbi;=OK;@6,0.5,0;=OK;@10,3.5,0"},
    {"bd", "box 7,1,0 10,4,0 2|kmbd;=OK;@6,0.5,0;=OK;@10,3.5,0"},
    {"bt", "box 1,1,-1 2,2,-1 2|kmbt;@2,0,0;=OK;@1.5,1,0"},
    {"split", "kmsplit;@-3,2.5,0;;@-5,1,0"},
    {"trim", "kmtrim;@-5,1,0;@-3,2.5,0;"},
    {"untrim", "Circle 2,2,0 0.5;kmtrim;@2,0,0;@2.5,2,0;|kmuntrim;boundary;@2.5,2,0"},
    {"join", "Line -2,1,0 -2,4,0|kmjoin;@-5,1,0;@-2,3,0;"},
    {"scale", "kmscale;@7.5,0,0;;6,0,0;2;2;2"},
    {"srfmerge", "Plane 0,4,0 4,6,0|kmsrfmerge;@2,0,0;@2,6,0"},
    {"xtndf", "kmxtndf;edge;@0,2,0;STraight;0.5"},
    {"xtra", "kmxtra;face;=OK;@7.5,0,2;Delete;"},
    {"cap", "kmxtra;face;=OK;@7.5,0,2;Delete;|kmcap;@6,1.5,0"},
    {"ejoin", "Plane 0,4,0 4,6,0|kmejoin;=OK;@2,4,0;=OK;@2,4,0"},
    {"esplit", "kmesplit;@0,1,0;@0,2,0"},
    {"emerge", "kmesplit;@0,1,0;@0,2,0|kmemerge;@0,1,0"},
};


// A curve sketched with the digitizer arm, calibrated to the world (the
// pedal pressed at the origin, at (1, 0, 0) and at (0, 1, 0), Enter for the
// world origin), through four points while the pedal is held.
const Case kArm[] = {
    {"MscribeSketch", "Mscribe;%0,0,-0.5,0 0,0,0,1;%1,0,-0.5,0 1,0,0,1;%0,1,-0.5,0 0,1,0,1;|"
                      "MscribeSketch;%0,6,0,0 0,6,0,1 1,7,0,1 2,6,0,1 3,7,0,1 3,7,0,0"},
};

// Attributes of objects.
const Case kAttributes[] = {
    {"Texture of a point", "SelPoint|=104 = old.png;=OK;Texture"},
    {"Texture cleared", "SelPoint;=104 = old.png;=OK;Texture|=104 = NONE;=OK;Texture"},
    {"Texture of curves and a light", "SelCurve;SelLight|=102 = 20;=107 = 5;=OK;Texture"},
    {"SetHotspot", "SelLight|SetHotspot;0.25"},
};

// Commands that change the model outside the undo list, as their design
// says, and why.
struct Outside {
    const char* name;
    const char* reason;
};
const Outside kOutsideUndo[] = {
    {"New", "starts a new document: the undo lists are cleared"},
    {"Open", "replaces the document: the undo lists are cleared"},
    {"HidePoints", "hides mesh points from view, the mesh is unchanged"},
    {"RestorePoints", "shows hidden mesh points again"},
};

// Commands that leave the model as it is (views, construction planes,
// snaps, selection, settings, measures, files written, undo itself), by
// kind.
struct Names {
    const char* why;
    const char* names;  // separated by spaces
};
const Names kNoModelChange[] = {
    {"views, viewports, renderings and drawing probes",
     "3View 4View Back Bottom Front Left Right Top Plan ViewCplaneBack ViewCplaneBottom ViewCplaneFront "
     "ViewCplaneLeft ViewCplaneRight ViewCplaneTop Display NewViewport NextViewport PrevViewport SwapView "
     "ViewInfo NamedView NamedViews pan PanDown PanLeft PanRight PanUp PlaceCameraTarget PlaceTarget "
     "RotateDown RotateLeft RotateRight RotateUp rm z zbuffer ze zea zm ZoomIn ZoomOut ZoomX zs zsa QRender "
     "QRender1 QRenderAll Render RenderCurves RenderEdges RenderNKEdges RenderOptions SetBumpFactor "
     "TestBlitSpeed TestRegenSpeed TestMaxSpeed testcolor TestZClip AdjustBitmap TraceBitmap MoveTrace "
     "ScaleTrace EndTrace Partials TestFrame CurvaSrf nktest ClearMesh ShowGrid"},
    {"construction planes, grid and snaps",
     "3Cplane VCplane CplaneFront CplaneObject CplaneOrigin CplaneRight CplaneTop CplaneView CplaneX CplaneZ "
     "NamedCplane NamedCplanes RotateCplaneNegX RotateCplaneNegY RotateCplaneNegZ RotateCplaneX "
     "RotateCplaneY RotateCplaneZ GridSections GridSize GridSnap GridThick Nosnap o Ortho OrthoAngle Osnap "
     "ProjectOsnap s Snap SnapSize"},
    {"selection and the display of control points",
     "All None Invert c w SelCurve SelectBadObjects SelectConnected SelectLayer SelLight SelMesh SelPoint "
     "SelSolid SelSrfPoints SelSurface PointsOn PointsOff ShowCV HideCV ShowGrev"},
    {"settings", "BreakAngle MeshOptions MeshDensity oldmeshoptions setcheck cp nkdebug vrbmode "
                 "vrbdebug autotrim expoints exnormals showpoints SetWMFFont SetWMFRes break Debug toolbox"},
    {"measures and listings", "Angle area length pcrvlen QCurvature check print testfilter testcp enaked "
                              "eshow ebroken DebugDatabase PrintUndo commands dumpclasses Help help"},
    {"files written, the document left", "Save SaveAs Export WMF QWMF Print PrintSetup WriteBadObjects "
                                         "writehelp writeOBJFile writeslc writestl OpenWS SaveWS SaveWSAs Exit"},
    {"undo itself", "Undo Redo NumUndo ClearUndo"},
    {"the digitizer arm switched on and off", "Mscribe MscribeOff PauseMscribe"},
    {"placeholders here: they do nothing", "mesh unmesh dir"},
};

// Commands whose undo another test checks.
const Names kUndoneElsewhere[] = {
    {"moving objects to other layers (keep_data_script_test)", "ChangeLayer Hide Show Freeze Thaw"},
    {"the layer table (keep_data_script_test)", "SetLayer HideAll ShowAll FreezeAll ThawAll SortLayers Layer"},
};

// ---- snapshots ----------------------------------------------------------------------

typedef std::vector<std::string> Snapshot;  // one line per object, sorted

std::string Hex(const void* data, int size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s(2 * (size_t)std::max(size, 0), '0');
    for (int i = 0; i < size; i++) {
        const unsigned char b = ((const unsigned char*)data)[i];
        s[2 * (size_t)i] = kDigits[b >> 4];
        s[2 * (size_t)i + 1] = kDigits[b & 15];
    }
    return s;
}

std::string Describe(Header* h)
{
    ClassRecord* c = h->class_index >= 0 && h->class_index < ClassCount ? &ClassTable[h->class_index]
                                                                        : nullptr;
    std::string s = std::string(c && c->name ? c->name : "?") + " layer " + std::to_string(h->layer) +
                    " colour " + Hex(h->color, 4) + " value " + std::to_string(h->value);
    for (int i = 0; i < 3; i++) s += std::string(" name") + std::to_string(i) + " " + (h->strings[i] ? h->strings[i] : "-");
    for (UserString* u = h->user_strings; u; u = u->next)
        s += std::string(" user ") + (u->name ? u->name : "") + " " + Hex(u->data, u->data ? u->size : 0);
    void* chunk = nullptr;
    int size = 0;
    if (c && c->write_chunk && c->write_chunk(h, &chunk, &size) && chunk && size > 0) {
        s.reserve(s.size() + 7 + 2 * (size_t)size);
        s += " chunk ";
        s += Hex(chunk, size);
    }
    std::free(chunk);
    return s;
}

Snapshot Take()
{
    Snapshot s;
    for (Header* h = FirstHeader; h; h = h->next) s.push_back(Describe(h));
    std::sort(s.begin(), s.end());
    return s;
}

// The objects only one side has; a pair of one missing and one extra object
// also shows where they first differ.
std::string Difference(const Snapshot& want, const Snapshot& got)
{
    std::vector<std::string> missing, extra;  // as multisets: equal objects may repeat
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
    std::string s;
    for (const std::string& x : missing) s += "\n  missing: " + x.substr(0, 120);
    for (const std::string& x : extra) s += "\n  extra:   " + x.substr(0, 120);
    if (missing.size() == 1 && extra.size() == 1) {
        const std::string &a = missing[0], &b = extra[0];
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
        const size_t from = at > 400 ? at - 400 : 0;
        s += "\n  first difference at character " + std::to_string(at) + ":\n    " + a.substr(from, 500) +
             "\n    " + b.substr(from, 500);
    }
    return s;
}

// ---- the child's run ----------------------------------------------------------------

Snapshot g_snaps[4];  // before, after, undone, redone
int g_taken = 0;
std::string g_console;  // what the command printed, shown with a failure
std::string g_folder;   // the case's working folder
std::string g_failure;
struct Click {
    std::string view = "Top";
    double world[3] = {0, 0, 0};
    double to[3] = {0, 0, 0};  // the other corner of a rectangle
};
std::vector<Click> g_clicks;

void SnapStep(void*)
{
    if (CommandDepth != 0 && g_failure.empty())
        g_failure = "the command still waits for input (snapshot " + std::to_string(g_taken) + ")";
    const char* out = ZkAutoTakeConsoleOutput();
    if (g_taken == 1 && out) g_console = out;
    if (g_taken < 4) g_snaps[g_taken++] = Take();
}

// The window and pixel of a world point in the click's viewport.
bool Pixel(const Click* c, const double* world, HWND* window, int* x, int* y)
{
    Viewport* vp = zktest::ViewportNamed(c->view.c_str());
    double w[2];
    if (!vp || !ProjectWorldPointToWindow(world, w, vp)) return false;
    *window = vp->hwnd;
    *x = (int)std::lround(w[0]);
    *y = (int)std::lround(w[1]);
    return true;
}

// A stroke with the left button held: pressed 20 pixels right of the point,
// then 30 moves along the circle of 20 pixels around it, released.
void PressStep(void* click)
{
    HWND window;
    int x, y;
    if (!Pixel((const Click*)click, ((const Click*)click)->world, &window, &x, &y)) return;
    ZkAutoMouseMove(window, x + 20, y, 0);
    ZkAutoMouseDown(window, x + 20, y, ZK_LEFT, 0);
}

void StrokeStep(void* click)
{
    HWND window;
    int cx, cy;
    if (!Pixel((const Click*)click, ((const Click*)click)->world, &window, &cx, &cy)) return;
    int x = cx + 20, y = cy;
    for (int i = 1; i <= 30; i++) {
        x = cx + (int)std::lround(20 * std::cos(i * 0.2));
        y = cy + (int)std::lround(20 * std::sin(i * 0.2));
        ZkAutoMouseMove(window, x, y, 0);
    }
    ZkAutoMouseUp(window, x, y, ZK_LEFT, 0);
}

// A rectangle dragged from the point to the second point (Click::to).
void DownStep(void* click)
{
    HWND window;
    int x, y;
    if (!Pixel((const Click*)click, ((const Click*)click)->world, &window, &x, &y)) return;
    ZkAutoMouseMove(window, x, y, 0);
    ZkAutoMouseDown(window, x, y, ZK_LEFT, 0);
}

void UpStep(void* click)
{
    HWND window;
    int x, y;
    if (!Pixel((const Click*)click, ((const Click*)click)->to, &window, &x, &y)) return;
    ZkAutoMouseMove(window, x, y, 0);
    ZkAutoMouseUp(window, x, y, ZK_LEFT, 0);
}

void ClickStep(void* click)
{
    const Click* c = (const Click*)click;
    zktest::ClickInViewport(c->view.c_str(), c->world);
}

// The arm updates of one item, posted at once.
std::deque<std::string> g_arm;
void ArmStep(void* updates)
{
    const char* p = ((const std::string*)updates)->c_str();
    double x, y, z;
    int pedal, used;
    while (std::sscanf(p, "%lf,%lf,%lf,%d%n", &x, &y, &z, &pedal, &used) == 4) {
        zktest::PostArmUpdate(x, y, z, pedal);
        p += used;
    }
}

void CloseStep(void*)
{
    DocumentModified = 0;
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
}

// The items of a case's input between ';'s (a last ';' adds no empty item).
std::vector<std::string> Split(const std::string& items)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < items.size()) {
        size_t end = items.find(';', at);
        if (end == std::string::npos) end = items.size();
        out.push_back(items.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

void QueueItems(const std::string& items)
{
    for (const std::string& item : Split(items)) {
        if (!item.empty() && item[0] == '@') {
            Click c;
            const size_t space = item.find(' ');
            if (space != std::string::npos) c.view = item.substr(1, space - 1);
            std::sscanf(item.c_str() + (space != std::string::npos ? space + 1 : 1), "%lf,%lf,%lf",
                        &c.world[0], &c.world[1], &c.world[2]);
            g_clicks.push_back(c);
            ZkAutoQueueStep(ClickStep, &g_clicks.back());
        } else if (!item.empty() && item[0] == '&') {
            Click c;
            std::sscanf(item.c_str() + 1, "%lf,%lf,%lf", &c.world[0], &c.world[1], &c.world[2]);
            g_clicks.push_back(c);
            ZkAutoQueueStep(PressStep, &g_clicks.back());
            ZkAutoQueueStep(StrokeStep, &g_clicks.back());
        } else if (!item.empty() && item[0] == '^') {
            Click c;
            std::sscanf(item.c_str() + 1, "%lf,%lf,%lf %lf,%lf,%lf", &c.world[0], &c.world[1], &c.world[2],
                        &c.to[0], &c.to[1], &c.to[2]);
            g_clicks.push_back(c);
            ZkAutoQueueStep(DownStep, &g_clicks.back());
            ZkAutoQueueStep(UpStep, &g_clicks.back());
        } else if (!item.empty() && item[0] == '%') {
            g_arm.push_back(item.substr(1));
            ZkAutoQueueStep(ArmStep, &g_arm.back());
        } else if (!item.empty() && item[0] == '=') {
            ZkAutoAnswer("dialog", item.c_str() + 1);
        } else if (!item.empty() && item[0] == '?') {
            ZkAutoAnswer("messagebox", item.c_str() + 1);
        } else if (!item.empty() && item[0] == '~') {
            ZkAutoAnswer("file", item.c_str() + 1);
        } else {
            ZkAutoTypeLine(item.c_str());
        }
    }
    if (!items.empty() && items.back() == ';') ZkAutoTypeLine("");
}

void IgnoreFault(const char*) {}

struct Group {
    const Case* cases;
    int count;
    std::vector<std::string> failures;
};

void ForkStep(void* context)
{
    Group* g = (Group*)context;
    std::vector<std::string> names;
    for (int i = 0; i < g->count; i++) names.push_back(g->cases[i].name);
    const int mine = zktest::ForkEachCase(names, 20000, &g->failures);
    if (mine < 0) {
        CloseStep(nullptr);
        return;
    }
    ZkAutoSetFailureHook(IgnoreFault);
    // Files a case writes or reads (frame.bmp is there for the picture
    // frame) go to a folder of its own.
    char folder[] = "/tmp/undo_every_XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) {
        g_failure = "no folder for the case";
        CloseStep(nullptr);
        return;
    }
    g_folder = folder;
    DIB* picture = CreateDIB(4, 2, 24);
    if (picture) WriteBitmapFile(picture, "frame.bmp");
    std::free(picture);
    g_clicks.reserve(64);  // the queued clicks point into it
    std::string input = g->cases[mine].input;
    if (input.find('%') != std::string::npos && !zktest::RegisterArmDriver()) {
        g_failure = "the stand-in arm driver could not be registered";
        CloseStep(nullptr);
        return;
    }
    const size_t bar = input.find('|');
    if (bar != std::string::npos) {
        QueueItems(input.substr(0, bar));
        input = input.substr(bar + 1);
    }
    ZkAutoQueueStep(SnapStep, nullptr);
    QueueItems(input);
    ZkAutoQueueStep(SnapStep, nullptr);
    ZkAutoTypeLine("Undo");
    ZkAutoQueueStep(SnapStep, nullptr);
    ZkAutoTypeLine("Redo");
    ZkAutoQueueStep(SnapStep, nullptr);
    ZkAutoQueueStep(CloseStep, nullptr);
}

void RunGroup(const Case* cases, int count)
{
    Group g{cases, count, {}};
    const int rc = zktest::PlayThenFork(Scene(), ForkStep, &g);
    if (zktest::InForkedCase()) {
        std::string v = g_failure;
        if (v.empty() && g_taken != 4) v = "the program ended early";
        if (v.empty() && g_snaps[1] == g_snaps[0]) v = "the command changed nothing (its input is not typical?)";
        if (v.empty() && g_snaps[2] != g_snaps[0]) v = "Undo did not restore the scene:" + Difference(g_snaps[0], g_snaps[2]);
        if (v.empty() && g_snaps[3] != g_snaps[1]) v = "Redo did not repeat the command:" + Difference(g_snaps[1], g_snaps[3]);
        if (!v.empty() && !g_console.empty()) {
            const size_t shown = std::min<size_t>(g_console.size(), 2000);
            v += "\n  the command printed: ..." + g_console.substr(g_console.size() - shown);
        }
        if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
        zktest::EndForkedCase(v);
    }
    EXPECT_EQ(rc, 0);
    for (const std::string& f : g.failures) ADD_FAILURE() << f;
}

template <size_t N>
void RunGroup(const Case (&cases)[N])
{
    RunGroup(cases, (int)N);
}

// Part `part` of `parts` of a long table, each a suite of its own so that
// each stays short also under the sanitizers.
template <size_t N>
void RunPart(const Case (&cases)[N], int part, int parts)
{
    const int first = (int)N * part / parts, end = (int)N * (part + 1) / parts;
    RunGroup(cases + first, end - first);
}

void ReadRegistry(void* names)
{
    for (CommandRecord* c = CommandList; c; c = c->older) ((std::vector<std::string>*)names)->push_back(c->name);
    DocumentModified = 0;
}

// The command a case runs: the first typed item after the preparation.
std::string CommandOf(const char* input)
{
    std::string items = input;
    const size_t bar = items.find('|');
    if (bar != std::string::npos) items = items.substr(bar + 1);
    for (const std::string& item : Split(items))
        if (!item.empty() && !std::strchr("@=?~&^%", item[0])) return item.substr(0, item.find(' '));
    return "";
}

struct Table {
    const Case* cases;
    int count;
};
const Table kAllCases[] = {
    {kTransforms, (int)std::size(kTransforms)},   {kCurves, (int)std::size(kCurves)},
    {kSurfaces, (int)std::size(kSurfaces)},       {kEdits, (int)std::size(kEdits)},
    {kTools, (int)std::size(kTools)},             {kText, (int)std::size(kText)},
    {kSketches, (int)std::size(kSketches)},       {kLayerCurves, (int)std::size(kLayerCurves)},
    {kLayerSurfaces, (int)std::size(kLayerSurfaces)}, {kLayerEdits, (int)std::size(kLayerEdits)},
    {kAttributes, (int)std::size(kAttributes)}, {kArm, (int)std::size(kArm)},
};

// Every registered command has a case, is listed outside undo or is listed
// as leaving the model alone; names sharing a handler
// (aliases, the solid layer's "km" twins) count as one. Puts what is not
// accounted for, and listed names that are no command, into `out`.
void AccountForCommands(void* out)
{
    std::vector<std::string>* problems = (std::vector<std::string>*)out;
    std::set<int (*)(void)> covered;
    for (const Table& t : kAllCases)
        for (int i = 0; i < t.count; i++) {
            const std::string command = CommandOf(t.cases[i].input);
            CommandRecord* r = FindCommand(command.c_str());
            if (r)
                covered.insert(r->handler);
            else
                problems->push_back(std::string("case \"") + t.cases[i].name + "\" runs no command");
        }
    std::set<std::string> listed;
    for (const Outside& o : kOutsideUndo) listed.insert(o.name);
    auto add = [&listed](const Names* begin, const Names* end) {
        for (const Names* n = begin; n != end; n++) {
            std::string name;
            for (const char* c = n->names;; c++) {
                if (*c && *c != ' ') {
                    name += *c;
                    continue;
                }
                if (!name.empty()) listed.insert(name);
                name.clear();
                if (!*c) break;
            }
        }
    };
    add(std::begin(kNoModelChange), std::end(kNoModelChange));
    add(std::begin(kUndoneElsewhere), std::end(kUndoneElsewhere));
    std::set<std::string> registered;
    for (CommandRecord* c = CommandList; c; c = c->older) {
        registered.insert(c->name);
        if (listed.count(c->name)) covered.insert(c->handler);
    }
    for (CommandRecord* c = CommandList; c; c = c->older)
        if (!covered.count(c->handler))
            problems->push_back(std::string("command \"") + c->name + "\" has no case and is not listed");
    for (const std::string& name : listed)
        if (!registered.count(name)) problems->push_back("listed \"" + name + "\" is no command");
    DocumentModified = 0;
}

}  // namespace

TEST(UndoEveryTransform, UndoRestoresAndRedoRepeats) { RunPart(kTransforms, 0, 2); }
TEST(UndoEveryTransform2, UndoRestoresAndRedoRepeats) { RunPart(kTransforms, 1, 2); }
TEST(UndoEveryCurve, UndoRestoresAndRedoRepeats) { RunPart(kCurves, 0, 2); }
TEST(UndoEveryCurve2, UndoRestoresAndRedoRepeats) { RunPart(kCurves, 1, 2); }
TEST(UndoEverySurface, UndoRestoresAndRedoRepeats) { RunPart(kSurfaces, 0, 2); }
TEST(UndoEverySurface2, UndoRestoresAndRedoRepeats) { RunPart(kSurfaces, 1, 2); }
TEST(UndoEveryEdit, UndoRestoresAndRedoRepeats) { RunGroup(kEdits); }
TEST(UndoEverySketch, UndoRestoresAndRedoRepeats) { RunGroup(kSketches); }
TEST(UndoEveryTool, UndoRestoresAndRedoRepeats) { RunPart(kTools, 0, 3); }
TEST(UndoEveryTool2, UndoRestoresAndRedoRepeats) { RunPart(kTools, 1, 3); }
TEST(UndoEveryTool3, UndoRestoresAndRedoRepeats) { RunPart(kTools, 2, 3); }
TEST(UndoEveryTool, TextUndoRestoresAndRedoRepeats)
{
    FILE* font = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
    if (!font) GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not installed";
    std::fclose(font);
    RunGroup(kText);
}
TEST(UndoEveryLayerCurve, UndoRestoresAndRedoRepeats) { RunPart(kLayerCurves, 0, 3); }
TEST(UndoEveryLayerCurve2, UndoRestoresAndRedoRepeats) { RunPart(kLayerCurves, 1, 3); }
TEST(UndoEveryLayerCurve3, UndoRestoresAndRedoRepeats) { RunPart(kLayerCurves, 2, 3); }
TEST(UndoEveryLayerSurface, UndoRestoresAndRedoRepeats) { RunPart(kLayerSurfaces, 0, 2); }
TEST(UndoEveryLayerSurface2, UndoRestoresAndRedoRepeats) { RunPart(kLayerSurfaces, 1, 2); }
TEST(UndoEveryLayerEdit, UndoRestoresAndRedoRepeats) { RunGroup(kLayerEdits); }
TEST(UndoEveryAttribute, UndoRestoresAndRedoRepeats) { RunGroup(kAttributes); }
TEST(UndoEveryArm, UndoRestoresAndRedoRepeats) { RunGroup(kArm); }

// The commands left outside undo are real commands (the list stays honest).
TEST(UndoEveryAttribute, CommandsOutsideUndoAreRegistered)
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    std::vector<std::string> names;
    ZkAutoQueueStep(ReadRegistry, &names);
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkSetProgramFolder(nullptr);
    for (const Outside& o : kOutsideUndo) {
        EXPECT_NE(std::find(names.begin(), names.end(), o.name), names.end()) << o.name;
        EXPECT_GT(std::strlen(o.reason), 0u);
    }
}

// No command that may change the model is left out of the tables above.
TEST(UndoEveryAttribute, EveryCommandIsAccountedFor)
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    std::vector<std::string> problems;
    ZkAutoQueueStep(AccountForCommands, &problems);
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkSetProgramFolder(nullptr);
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace undo_every_test
