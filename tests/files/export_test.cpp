// Every writer of the program over an existing file that it cannot
// replace: onto a full disk, into a read-only place, over a read-only file
// and killed half-way. The old file must come through byte for byte, the
// message must name the file and the reason, and no temporary may stay.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "platform/imaging.h"
#include "platform/safefile.h"
#include "toolbox/toolbox.h"

namespace export_test {

using zktest::Session;

namespace {

using zktest::WriteText;

// The temporaries of writes left in a folder.
std::vector<std::string> Temporaries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind(".zk-", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// One writer: its extension and the call, which returns the writer's
// result and leaves its message (for the pictures, which print nothing
// themselves, the error text) in *said.
struct Writer {
    const char* ext;
    std::function<int(const std::string& path, std::string* said)> write;
};

std::vector<Writer> Writers(const std::string& metafile, DIB* picture)
{
    auto console = [](int (*f)(const char*, int)) {
        return [f](const std::string& path, std::string* said) {
            ZkAutoTakeConsoleOutput();
            const int rc = f(path.c_str(), 0);
            *said = ZkAutoTakeConsoleOutput();
            return rc;
        };
    };
    return {
        {"3dm", console(WriteModelFile)},
        {"dxf", console(WriteDXFFile)},
        {"3ds", console(Write3DSFile)},
        {"raw", console(WriteRawFile)},
        {"nk", console(WriteNkStreamFile)},
        {"obj", console(WriteOBJFile)},
        {"igs", console(ExportIGES)},
        {"wmf",
         [metafile](const std::string& path, std::string* said) {
             ZkAutoTakeConsoleOutput();
             const int rc = WritePlaceableMetafile(metafile.c_str(), path.c_str(), 100, 50, 600);
             *said = ZkAutoTakeConsoleOutput();
             return rc;
         }},
        {"ws",
         [](const std::string& path, std::string* said) {
             ZkAutoTakeConsoleOutput();
             const int rc = WriteWorkspace(path.c_str());
             *said = ZkAutoTakeConsoleOutput();
             return rc;
         }},
        {"bmp",
         [picture](const std::string& path, std::string* said) {
             said->clear();
             return WriteBMPFile(picture, path.c_str());
         }},
        {"png",
         [picture](const std::string& path, std::string* said) {
             char err[256] = "";
             const int rc = ZkImageSave(picture, size_t(GetDIBTotalSize(picture)), path.c_str(),
                                        ZK_IMAGE_PNG, err, sizeof err);
             *said = err;
             return rc;
         }},
    };
}

// A folder on a small file system of its own: a tmpfs mounted in a mount
// namespace private to this test process, so nothing outside sees it.
// Possible for the superuser only; mounted false otherwise.
struct SmallDisk {
    zktest::TempDir dir;
    bool mounted = false;
    explicit SmallDisk(int kilobytes)
    {
        if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        const std::string size = "size=" + std::to_string(kilobytes) + "k";
        mounted = mount("tmpfs", dir.path.c_str(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            umount2(dir.path.c_str(), MNT_DETACH);
    }
    // Fills what is left of the disk.
    void Fill() const
    {
        const int fd = open((dir.path + "/filler").c_str(), O_CREAT | O_WRONLY, 0600);
        static const char block[4096] = {};
        while (write(fd, block, sizeof block) > 0) {
        }
        close(fd);
    }
    bool ReadOnly() const
    {
        return mount(nullptr, dir.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
};

// The scene every writer exports: a sphere (a shell with its render mesh),
// a metafile to copy and a picture.
void MakeScene(Session& s)
{
    s.Type("Sphere");
    s.Type("0,0,0");
    s.Type("5");
    ZkAutoAnswer("messagebox", "n");  // no save of the changed model at the end
}

std::string MetafileOf(Session& s)
{
    const std::string path = s.Path("view.emf");
    WriteText(path, std::string(3000, 'm'));
    return path;
}

const char kOld[] = "the old file, which must come through\n";

// Writes over "old.<ext>" in folder that each writer must refuse: the old
// file stays byte for byte and the message names the file and the reason.
void ExpectEveryWriterRefused(Session& s, const std::string& folder, const std::string& reason)
{
    DIB* picture = CreateDIB(64, 64, 24);
    for (const Writer& w : Writers(MetafileOf(s), picture)) {
        const std::string path = folder + "/old." + w.ext;
        std::string said;
        EXPECT_EQ(w.write(path, &said), 0) << w.ext;
        EXPECT_EQ(zktest::ReadFile(path), kOld) << w.ext;
        const std::string ext = w.ext;
        if (ext == "bmp")
            continue;  // the picture library's writer says nothing itself
        EXPECT_NE(said.find(reason), std::string::npos) << ext << ": " << said;
        if (ext != "png") {
            EXPECT_NE(said.find(path), std::string::npos) << ext << ": " << said;
        }
        const char* fate = ext == "3dm" ? "the file was not changed" : "the old file is kept";
        EXPECT_NE(said.find(fate), std::string::npos) << ext << ": " << said;
    }
    free(picture);
    EXPECT_TRUE(Temporaries(folder).empty());
}

void WriteOldFiles(const std::string& folder)
{
    for (const char* ext : {"3dm", "dxf", "3ds", "raw", "nk", "obj", "igs", "wmf", "ws", "bmp",
                            "png"})
        WriteText(folder + "/old." + ext, kOld);
}

}  // namespace

// A full disk and a read-only file system: a tmpfs filled to the last page,
// then mounted read-only (without the rights to mount, the file size limit
// and a folder without write permission stand in for them).
TEST(Exports, FullDiskAndReadOnlyPlaceKeepTheOldFile)
{
    Session s;
    SmallDisk disk(256);
    const std::string folder = disk.dir.path;
    MakeScene(s);
    s.Step([&] {
        WriteOldFiles(folder);
        if (disk.mounted) {
            disk.Fill();
            ExpectEveryWriterRefused(s, folder, "No space left on device");
            ASSERT_TRUE(disk.ReadOnly());
            ExpectEveryWriterRefused(s, folder, "Read-only file system");
            return;
        }
        void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
        rlimit old_limit;
        getrlimit(RLIMIT_FSIZE, &old_limit);
        rlimit l = old_limit;
        l.rlim_cur = 4;  // below the smallest file written (an empty workspace)
        setrlimit(RLIMIT_FSIZE, &l);
        ExpectEveryWriterRefused(s, folder, "File too large");
        setrlimit(RLIMIT_FSIZE, &old_limit);
        signal(SIGXFSZ, old_handler);
        if (geteuid() != 0) {
            chmod(folder.c_str(), 0555);
            ExpectEveryWriterRefused(s, folder, "Permission denied");
            chmod(folder.c_str(), 0755);
        }
    });
    s.Run();
}

// A file without write permission is not replaced, not even by the
// superuser, whose rename would otherwise go through without a word.
TEST(Exports, ReadOnlyFileIsNotReplaced)
{
    Session s;
    MakeScene(s);
    s.Step([&] {
        WriteOldFiles(s.dir.path);
        for (const char* ext : {"3dm", "dxf", "3ds", "raw", "nk", "obj", "igs", "wmf", "ws",
                                "bmp", "png"})
            chmod(s.Path((std::string("old.") + ext).c_str()).c_str(), 0444);
        ExpectEveryWriterRefused(s, s.dir.path, "The file is read-only");
    });
    s.Run();
}

// Each writer killed after its first bytes (by the file size limit, in a
// child process): the old file is whole, and the next write of the same
// file removes the temporary the killed one left.
TEST(Exports, KilledExportLeavesTheOldFile)
{
    Session s;
    MakeScene(s);
    s.Step([&] {
        WriteOldFiles(s.dir.path);
        DIB* picture = CreateDIB(64, 64, 24);
        for (const Writer& w : Writers(MetafileOf(s), picture)) {
            const std::string path = s.Path((std::string("old.") + w.ext).c_str());
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                signal(SIGXFSZ, SIG_DFL);
                rlimit l;
                getrlimit(RLIMIT_FSIZE, &l);
                l.rlim_cur = 1;
                setrlimit(RLIMIT_FSIZE, &l);
                std::string said;
                w.write(path, &said);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << w.ext;
            EXPECT_EQ(zktest::ReadFile(path), kOld) << w.ext;
            EXPECT_EQ(Temporaries(s.dir.path).size(), 1u) << w.ext;
            std::string said;
            EXPECT_EQ(w.write(path, &said), 1) << w.ext << ": " << said;
            EXPECT_NE(zktest::ReadFile(path), kOld) << w.ext;
            EXPECT_TRUE(Temporaries(s.dir.path).empty()) << w.ext;
        }
        free(picture);
    });
    s.Run();
}

}  // namespace export_test
