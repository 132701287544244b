// dwg_fixture.h: a drawing of the test writer on disk, opened in a reader
// whose error callback answers each failure's code, a callback that keeps
// a copy of every entity it is handed, and the segments of a rendering.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "files/dwg_reader.h"
#include "files/dwg_writer.h"
#include "support/support.h"

namespace dwgt {

inline int AnswerCode(DwgReader*, int code)
{
    return code;
}

struct Doc {
    zktest::TempDir dir;
    std::string path;
    DwgReader* reader = nullptr;
    int id = -1;

    explicit Doc(const std::vector<uint8_t>& bytes, const char* name = "d.dwg")
    {
        path = dir.path + "/" + name;
        dwgw::WriteFile(path, bytes);
        Open();
    }
    void Open()
    {
        reader = NewDwgReader();
        SetDwgErrorCallback(reader, AnswerCode);
        SetDwgEntityCallback(reader, nullptr);
        id = OpenDwgFile(reader, path.c_str());
    }
    explicit Doc(dwgw::Drawing& d) : Doc(d.Build()) {}
    ~Doc() { FreeDwgReader(&reader); }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    DwgFile* file() { return FindDwgFile(reader, id); }
};

// One entity as the callback saw it: the record with its texts copied out
// (the record's own pointers are cleared) and the reading depth.
struct Seen {
    DwgEntity e;
    std::vector<std::string> texts;
    std::vector<uint8_t> xdata;
    int depth;
    int value;
};

struct Recorder {
    std::vector<Seen> seen;
    bool expand_inserts = false;  // read the block of every INSERT
    int insert_result = 0;        // the last ReadDwgBlock result
    int stop_after = -1;          // answer 7 once this many entities are seen
};

inline std::string Text(const DwgString& s)
{
    return s.text ? std::string(s.text, (size_t)s.length) : std::string();
}

inline int Record(DwgEntityCall* call)
{
    Recorder* r = reinterpret_cast<Recorder*>(call->user_data);
    Seen s;
    s.e = *call->entity;
    DwgEntity& e = s.e;
    DwgCursor* c = call->file->cursors;
    s.depth = c ? c->depth : -1;
    s.value = c ? c->value : 0;
    if (e.extended_data)
        s.xdata.assign(e.extended_data, e.extended_data + e.extended_data_length);
    e.extended_data = nullptr;
    switch (e.type) {
    case DWG_TEXT: s.texts = {Text(e.text.text)}; e.text.text = {}; break;
    case DWG_BLOCK:
        s.texts = {Text(e.block.xref_name), Text(e.block.second_text)};
        e.block.xref_name = e.block.second_text = {};
        break;
    case DWG_ATTDEF:
    case DWG_ATTRIB:
        s.texts = {Text(e.attribute.value), Text(e.attribute.prompt), Text(e.attribute.tag)};
        e.attribute.value = e.attribute.prompt = e.attribute.tag = {};
        break;
    case DWG_DIMENSION: s.texts = {Text(e.dimension.text)}; e.dimension.text = {}; break;
    default: break;
    }
    r->seen.push_back(s);
    if (r->stop_after >= 0 && (int)r->seen.size() >= r->stop_after)
        return 7;
    if (r->expand_inserts && call->entity->type == DWG_INSERT) {
        r->insert_result = ReadDwgBlock(call->file->reader, call->file->id,
                                        call->entity->insert.block_index, call->entity->layer);
        if (r->insert_result != 0)
            return r->insert_result;
    }
    return 0;
}

inline void Listen(Doc& d, Recorder& r)
{
    SetDwgEntityCallback(d.reader, Record);
    SetDwgUserData(d.reader, reinterpret_cast<intptr_t>(&r));
}

// ---- the drawing walker's output ----------------------------------------------------

struct Seg {
    double a[3], b[3];
    int colour;
};

// The segments a rendering stored in the file, in the order they were drawn.
inline std::vector<Seg> Segments(DwgFile* f)
{
    std::vector<const DwgSegmentBlock*> blocks;
    for (const DwgSegmentBlock* b = f->segment_blocks; b; b = b->next) blocks.insert(blocks.begin(), b);
    std::vector<Seg> out;
    for (const DwgSegmentBlock* b : blocks)
        for (int i = 0; i < b->used; i++) {
            const DwgSegment& s = b->segments[i];
            out.push_back({{s.start[0], s.start[1], s.start[2]}, {s.end[0], s.end[1], s.end[2]}, s.colour});
        }
    return out;
}

// Sets the support folders ("ACAD") for the life of the record.
struct AcadFolders {
    std::string saved;
    bool had;
    explicit AcadFolders(const std::string& value)
    {
        const char* old = std::getenv("ACAD");
        had = old != nullptr;
        saved = had ? old : "";
        setenv("ACAD", value.c_str(), 1);
    }
    ~AcadFolders()
    {
        if (had)
            setenv("ACAD", saved.c_str(), 1);
        else
            unsetenv("ACAD");
    }
    AcadFolders(const AcadFolders&) = delete;
    AcadFolders& operator=(const AcadFolders&) = delete;
};

}  // namespace dwgt
