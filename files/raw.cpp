// raw.cpp: raw triangle files: one triangle a line as nine numbers, named
// groups of triangles started by lines of a single word. Each group is
// read as a Mesh; the writer puts out the render-mesh triangles of the
// objects without names.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/safefile.h"

enum { RAW_LINE_SIZE = 2500 };  // a line of at most 2499 characters

// Reads one line; a longer line is read to its end and given as empty, so
// that it is passed over whole. 0 at the end of the file.
static int read_raw_line(FILE* f, char* out)
{
    int c = fgetc(f);
    if (c == EOF) return 0;
    size_t n = 0;
    bool too_long = false;
    for (; c != EOF && c != '\n'; c = fgetc(f)) {
        if (n < RAW_LINE_SIZE - 1)
            out[n++] = char(c);
        else
            too_long = true;
    }
    out[too_long ? 0 : n] = 0;
    return 1;
}

// The nine numbers from word `first` on: 1 when every word is a finite number.
static int parse_raw_triangle(const char* line, int first, double* v)
{
    for (int i = 0; i < 9; i++) {
        const char* word = FindWord(line, first + i);
        if (!word) return 0;
        char* end = nullptr;
        v[i] = strtod(word, &end);
        if (end == word || !(*end == 0 || IsBlank((unsigned char)*end)) || !std::isfinite(v[i]))
            return 0;
    }
    return 1;
}

// Makes the Mesh of the triangles read (none when there are none) and
// links it; the record is left empty.
static void finish_raw_object(MeshArrays* mesh)
{
    if (Header* h = NewMeshObject(mesh)) LinkReadObject(h);
    FreeMeshArrays(mesh);
}

int ReadRawFile(const char* path)
{
    FILE* f = fopen(path, "rt");
    if (!f) return 0;
    MeshArrays mesh = {};
    char* line = static_cast<char*>(malloc(RAW_LINE_SIZE));
    if (!line || !InitMeshArrays(&mesh, 1000)) {
        free(line);
        fclose(f);
        return 0;
    }
    bool named = false;
    while (read_raw_line(f, line)) {
        const int words = CountWords(line);
        if (words == 1) {
            if (named) {
                finish_raw_object(&mesh);
                if (!InitMeshArrays(&mesh, 1000)) break;
            }
            named = true;
            continue;
        }
        const int first = words == 12 ? 3 : 0;
        double v[9];
        if ((words != 9 && words != 10 && words != 12) || !parse_raw_triangle(line, first, v))
            continue;
        const int32_t base = mesh.point_count;
        if (!AddMeshPoint(&mesh, v) || !AddMeshPoint(&mesh, v + 3) || !AddMeshPoint(&mesh, v + 6) ||
            !AddMeshFace(&mesh, base, base + 1, base + 2)) {
            ConsolePrint("not enough memory to load entire mesh\n");
            // The corners of the triangle that did not fit are dropped.
            mesh.point_count = base;
            break;
        }
    }
    finish_raw_object(&mesh);
    free(line);
    PrepBlitAllViewports();
    BlitAllViewports();
    fclose(f);
    return 1;
}

int WriteRawFile(const char* path, int selected_only)
{
    static const char kFailed[] = "Unable to write raw triangle file %s";
    if (!CheckSomethingToWrite(path, selected_only, HasExportMesh, "raw triangle", kMeshKinds))
        return 0;
    SafeFile sf;
    if (!BeginFileWrite(&sf, path, "w", kFailed)) return 0;
    FILE* f = sf.file;
    for (Header* h = FirstHeader; h; h = h->next) {
        RenderMesh mesh;
        if (!GetExportMesh(h, selected_only, &mesh)) continue;
        for (int32_t i = 0; i < mesh.face_count; i++) {
            const int32_t* t = mesh.faces + 3 * size_t(i);
            const double* a = mesh.points + 3 * size_t(t[0]);
            const double* b = mesh.points + 3 * size_t(t[1]);
            const double* c = mesh.points + 3 * size_t(t[2]);
            fprintf(f, " %.3lf %.3lf %.3lf %.3lf %.3lf %.3lf %.3lf %.3lf\t%.3lf \n", a[0], a[1],
                    a[2], b[0], b[1], b[2], c[0], c[1], c[2]);
        }
    }
    return FinishFileWrite(&sf, path, kFailed);
}
