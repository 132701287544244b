// iges_text.h: IGES files for the reader's tests, written as fixed
// 80-column records with a chosen line end, and small file helpers.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "src/hr/hr.h"

namespace iges_test {

struct Entity {
    Entity(int type_, int form_, std::string params_)
        : type(type_), form(form_), params(std::move(params_))
    {
    }
    int type;
    int form;
    std::string params;  // the P data, split into 64-column records
    int transform = 0;
    std::string status = "00000000";
    int level = 0;
    int colour = 0;
    std::string label;
    int subscript = 0;
    int pde_override = 0;  // DE pointer written on the P records instead of the entry's
};

// The P data of an entity as records of at most 64 columns. Records end
// after a delimiter, as writers break them, unless the text gives its own
// breaks as '\n' (to place a value or a string across a record end).
inline std::vector<std::string> PRecords(const std::string& params)
{
    std::vector<std::string> v;
    if (params.find('\n') != std::string::npos) {
        size_t at = 0;
        for (size_t end; (end = params.find('\n', at)) != std::string::npos; at = end + 1)
            v.push_back(params.substr(at, end - at));
        v.push_back(params.substr(at));
        return v;
    }
    size_t at = 0;
    while (at < params.size()) {
        size_t n = params.size() - at;
        if (n > 64) {
            const size_t cut = params.find_last_of(",;", at + 63);
            n = cut != std::string::npos && cut >= at ? cut + 1 - at : 64;
        }
        v.push_back(params.substr(at, n));
        at += n;
    }
    return v;
}

struct File {
    std::vector<std::string> start = {"test file"};
    std::string global =
        "1H,,1H;,4Hpart,8Hpart.igs,7Hzelkora,3Hver,32,38,6,308,15,4Hpart,1.0,2,2HMM,1,0.,"
        "13H971205.143022,0.001,100.,6Hauthor,3Horg,11,0,15H20240131.080059;";
    std::vector<Entity> entities = {{110, 0, "110,0.,0.,0.,1.,2.,3.;"}};
    std::string eol = "\n";

    std::string Text() const
    {
        std::string out;
        int seq[4] = {0, 0, 0, 0};
        auto record = [&](std::string data, int width, char section, int number) {
            data.resize((size_t)width, ' ');
            char tail[16];
            std::snprintf(tail, sizeof tail, "%c%7d", section, number);
            out += data + tail + eol;
        };
        auto chunks = [](const std::string& s, size_t width) {
            std::vector<std::string> v;
            for (size_t i = 0; i < s.size(); i += width)
                v.push_back(s.substr(i, width));
            return v;
        };
        for (const std::string& s : start)
            record(s, 72, 'S', ++seq[0]);
        for (const std::string& g : chunks(global, 72))
            record(g, 72, 'G', ++seq[1]);
        int pline = 1;
        std::string pdata;
        for (size_t i = 0; i < entities.size(); i++) {
            const Entity& e = entities[i];
            const int de = 2 * (int)i + 1;
            const std::vector<std::string> lines = PRecords(e.params);
            char d1[80], d2[80];
            std::snprintf(d1, sizeof d1, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", e.type, pline, 0, 0,
                          e.level, 0, e.transform, 0, e.status.c_str());
            std::snprintf(d2, sizeof d2, "%8d%8d%8d%8d%8d%16s%8s%8d", e.type, 0, e.colour,
                          (int)lines.size(), e.form, "", e.label.c_str(), e.subscript);
            record(d1, 72, 'D', ++seq[2]);
            record(d2, 72, 'D', ++seq[2]);
            for (const std::string& l : lines) {
                char ptr[16];
                std::snprintf(ptr, sizeof ptr, " %7d", e.pde_override ? e.pde_override : de);
                std::string p = l;
                p.resize(64, ' ');
                pdata += p + ptr + '\n';
                pline++;
            }
        }
        std::string dpart = out;
        out.clear();
        size_t at = 0;
        int pseq = 0;
        while (at < pdata.size()) {
            const size_t end = pdata.find('\n', at);
            record(pdata.substr(at, end - at), 72, 'P', ++pseq);
            at = end + 1;
        }
        char t[80];
        std::snprintf(t, sizeof t, "S%7dG%7dD%7dP%7d", seq[0], seq[1], seq[2], pseq);
        record(t, 72, 'T', 1);
        return dpart + out;
    }
};

// Writes an IGES file into out with the toolkit's writer (scale 1,
// tolerance 1e-6, the unit, line end and bridge choices given); `body`
// adds the entities. Begin's or End's code; out stays open.
template <class Body>
int WriteWith(FILE* out, const char* name, int end_of_line, int unit, int face_entity,
              int shell_entity, Body body)
{
    HR_IGESWFile w = {};
    std::snprintf(w.file_name, sizeof w.file_name, "%s", name);
    w.pFile = out;
    w.pTempFile = std::tmpfile();
    if (!w.pFile || !w.pTempFile)
        return -1;
    w.end_of_line = end_of_line;
    w.unit_system = unit;
    w.scale = 1.0;
    w.tolerance = 1e-6;
    w.face_entity = face_entity;
    w.shell_entity = shell_entity;
    std::strcpy(w.system_id, "Zelkora test");
    int rc = HR_IGESW_Begin(&w);
    if (rc == 0) {
        body(&w);
        rc = HR_IGESW_End(&w);
    }
    std::fclose(w.pTempFile);
    return rc;
}

// A temporary file holding the text, positioned at its start.
inline FILE* OpenText(const std::string& text)
{
    FILE* f = std::tmpfile();
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
    }
    return f;
}

inline std::string ReadAll(FILE* f)
{
    std::string s;
    if (!f)
        return s;
    std::fflush(f);
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

// A reader opened on a text; End and the files' close at the end.
struct Reader {
    HR_IGESRFile f = {};
    int begin_rc = 0;
    explicit Reader(const std::string& text, bool journal = false)
    {
        f.pFile = OpenText(text);
        if (journal)
            f.pJournal = std::tmpfile();
        begin_rc = HR_IGESR_Begin(&f);
    }
    explicit Reader(const File& file) : Reader(file.Text()) {}
    ~Reader()
    {
        HR_IGESR_End(&f);
        if (f.pFile)
            std::fclose(f.pFile);
        if (f.pJournal)
            std::fclose(f.pJournal);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    std::string Journal() const { return ReadAll(f.pJournal); }
    // The entry of a DE pointer, null when there is none.
    HR_IGESDirEntry* Entry(int de)
    {
        HR_IGESDirEntry* d = nullptr;
        return HR_IGESR_GetDE(&f, de, &d) == 0 ? d : nullptr;
    }
    int Get(int de, HR_IGESEntity** e)
    {
        HR_IGESDirEntry* d = Entry(de);
        return d ? HR_IGESR_GetEntity(&f, d, e) : HR_ILLEGAL_INPUT;
    }
};

}  // namespace iges_test
