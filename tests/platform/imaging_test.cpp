// Picture files: each format round-trips a 24-bit and an 8-bit picture
// (JPEG within its loss), ImageMagick reads what we write when it is
// installed, and damaged or crafted files are refused with a reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/gdi.h"
#include "platform/imaging.h"
#include "platform/system.h"
#include "support/support.h"

namespace imaging_test {

namespace {

// A packed DIB, bottom-up rows, with a 256-entry table for 8 bits.
struct Dib {
    std::vector<uint8_t> bytes;
    int w, h, bits;
    size_t stride() const { return (((size_t)w * (size_t)bits + 31) / 32) * 4; }
    size_t table() const { return bits == 8 ? 1024 : 0; }
    uint8_t* row(int y) { return bytes.data() + 40 + table() + (size_t)(h - 1 - y) * stride(); }
};

Dib MakeDib(int w, int h, int bits)
{
    Dib d{{}, w, h, bits};
    d.bytes.assign(40 + d.table() + d.stride() * (size_t)h, 0);
    BITMAPINFOHEADER bh = {};
    bh.biSize = 40;
    bh.biWidth = w;
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = (WORD)bits;
    std::memcpy(d.bytes.data(), &bh, 40);
    return d;
}

// The colour of pixel (x, y) of a packed DIB, 0xRRGGBB.
uint32_t Pixel(const uint8_t* dib, int x, int y)
{
    BITMAPINFOHEADER bh;
    std::memcpy(&bh, dib, 40);
    int h = bh.biHeight;
    size_t stride = (((size_t)bh.biWidth * bh.biBitCount + 31) / 32) * 4;
    size_t colours = bh.biBitCount <= 8 ? (bh.biClrUsed ? bh.biClrUsed : 1u << bh.biBitCount) : 0;
    const uint8_t* row = dib + 40 + colours * 4 + (size_t)(h - 1 - y) * stride;
    const uint8_t* c = bh.biBitCount == 8 ? dib + 40 + 4 * (size_t)row[x] : row + 3 * x;
    return (uint32_t)c[2] << 16 | (uint32_t)c[1] << 8 | c[0];
}

// 24 bits: a smooth pattern (JPEG keeps it closely) with a few sharp pixels.
Dib Picture24(int w, int h)
{
    Dib d = MakeDib(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = d.row(y) + 3 * x;
            p[2] = (uint8_t)(x * 255 / (w - 1));
            p[1] = (uint8_t)(y * 255 / (h - 1));
            p[0] = (uint8_t)(128 + (x - y) / 2);
        }
    return d;
}

// 8 bits with a colour table that is no grey ramp, or a grey table; the
// colours change smoothly along the rows so JPEG keeps them closely.
Dib Picture8(int w, int h, bool grey)
{
    Dib d = MakeDib(w, h, 8);
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = d.bytes.data() + 40 + 4 * i;
        e[0] = (uint8_t)i;
        e[1] = grey ? (uint8_t)i : (uint8_t)(255 - i);
        e[2] = grey ? (uint8_t)i : (uint8_t)(i * 3 + 1);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) d.row(y)[x] = (uint8_t)(grey ? (x * 8 + y * 4) : (x + 2 * y) % 256);
    return d;
}

struct Loaded {
    HGLOBAL g = nullptr;
    const uint8_t* dib = nullptr;
    explicit Loaded(HGLOBAL h) : g(h), dib(h ? (const uint8_t*)GlobalLock(h) : nullptr) {}
    ~Loaded()
    {
        if (g) {
            GlobalUnlock(g);
            GlobalFree(g);
        }
    }
    BITMAPINFOHEADER header() const
    {
        BITMAPINFOHEADER bh;
        std::memcpy(&bh, dib, 40);
        return bh;
    }
};

const struct {
    const char* ext;
    int format;
    bool lossy;
} formats[] = {
    {"bmp", ZK_IMAGE_BMP, false}, {"pcx", ZK_IMAGE_PCX, false}, {"tga", ZK_IMAGE_TGA, false},
    {"tif", ZK_IMAGE_TIF, false}, {"png", ZK_IMAGE_PNG, false}, {"jpg", ZK_IMAGE_JPG, true},
};

TEST(Imaging, RoundTripsEveryFormat)
{
    zktest::TempDir dir;
    // Odd widths exercise the row padding of every format.
    const struct {
        const char* name;
        Dib dib;
        int bits_back;  // the depth read back
    } pictures[] = {
        {"24-bit", Picture24(37, 23), 24},
        {"8-bit", Picture8(33, 17, false), 8},
        {"grey", Picture8(31, 9, true), 8},
    };
    for (const auto& f : formats)
        for (const auto& pic : pictures) {
            std::string path = dir.path + "/p." + f.ext;
            char err[256] = "";
            ASSERT_TRUE(ZkImageSave(pic.dib.bytes.data(), pic.dib.bytes.size(), path.c_str(), f.format, err, sizeof err))
                << f.ext << " " << pic.name << ": " << err;
            Loaded back(ZkImageLoad(path.c_str(), err, sizeof err));
            ASSERT_TRUE(back.dib) << f.ext << " " << pic.name << ": " << err;
            BITMAPINFOHEADER bh = back.header();
            EXPECT_EQ(bh.biWidth, pic.dib.w);
            EXPECT_EQ(bh.biHeight, pic.dib.h);
            // JPEG gives colour pictures back in 24 bits.
            int want_bits = f.lossy && pic.bits_back == 8 && std::strcmp(pic.name, "grey") ? 24 : pic.bits_back;
            EXPECT_EQ(bh.biBitCount, want_bits) << f.ext << " " << pic.name;
            EXPECT_EQ(GlobalSize(back.g), 40 + (bh.biBitCount == 8 ? 1024u : 0u) +
                                              (((size_t)bh.biWidth * bh.biBitCount + 31) / 32) * 4 * (size_t)bh.biHeight);
            int worst = 0;
            long total = 0;
            for (int y = 0; y < pic.dib.h; ++y)
                for (int x = 0; x < pic.dib.w; ++x) {
                    uint32_t a = Pixel(pic.dib.bytes.data(), x, y), b = Pixel(back.dib, x, y);
                    for (int s = 0; s < 24; s += 8) {
                        int e = std::abs((int)((a >> s) & 255) - (int)((b >> s) & 255));
                        worst = std::max(worst, e);
                        total += e;
                    }
                }
            // JPEG's loss: small on average.
            if (f.lossy)
                EXPECT_LE(total / (3 * pic.dib.w * pic.dib.h), 8) << f.ext << " " << pic.name;
            else
                EXPECT_EQ(worst, 0) << f.ext << " " << pic.name;
        }
}

// Top-down rows and 1- and 4-bit pictures are written as well.
TEST(Imaging, WritesOtherDibLayouts)
{
    zktest::TempDir dir;
    Dib d = MakeDib(10, 3, 4);
    d.bytes.resize(40 + 16 * 4 + d.stride() * 3);
    BITMAPINFOHEADER bh;
    std::memcpy(&bh, d.bytes.data(), 40);
    bh.biHeight = -3;
    bh.biClrUsed = 16;
    std::memcpy(d.bytes.data(), &bh, 40);
    for (int i = 0; i < 16; ++i) d.bytes[40 + 4 * i + 2] = (uint8_t)(i * 16);  // red ramp
    // First stored row is the top: pixel x has colour x % 16.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; x += 2)
            d.bytes[40 + 64 + (size_t)y * d.stride() + (size_t)x / 2] = (uint8_t)((x % 16) << 4 | ((x + 1) % 16));
    std::string path = dir.path + "/t.bmp";
    char err[256] = "";
    ASSERT_TRUE(ZkImageSave(d.bytes.data(), d.bytes.size(), path.c_str(), ZK_IMAGE_BMP, err, sizeof err)) << err;
    Loaded back(ZkImageLoad(path.c_str(), err, sizeof err));
    ASSERT_TRUE(back.dib) << err;
    EXPECT_EQ(Pixel(back.dib, 3, 0), 0x300000u);
    EXPECT_EQ(Pixel(back.dib, 9, 2), 0x900000u);
    // A DIB shorter than its header says is refused, as is an unknown format.
    EXPECT_FALSE(ZkImageSave(d.bytes.data(), 60, path.c_str(), ZK_IMAGE_BMP, err, sizeof err));
    EXPECT_NE(std::string(err).find("ends inside"), std::string::npos) << err;
    EXPECT_FALSE(ZkImageSave(d.bytes.data(), d.bytes.size(), path.c_str(), 99, err, sizeof err));
}

TEST(Imaging, FormatOfPath)
{
    const struct {
        const char* path;
        int format;
    } cases[] = {
        {"picture.BMP", ZK_IMAGE_BMP}, {"picture.bmp", ZK_IMAGE_BMP}, {"a/b.c/render.Tif", ZK_IMAGE_TIF},
        {"x.png", ZK_IMAGE_PNG},       {"x.jpg", ZK_IMAGE_JPG},       {"picture.jpeg", -1},
        {"dir.tga/noext", -1},          {"C:\\pics\\a.pcx", ZK_IMAGE_PCX}, {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ZkImageFormatOfPath(c.path), c.format) << c.path;
}

std::vector<uint8_t> Encode(const Dib& d, int format)
{
    zktest::TempDir dir;
    std::string path = dir.path + "/x";
    char err[256];
    EXPECT_TRUE(ZkImageSave(d.bytes.data(), d.bytes.size(), path.c_str(), format, err, sizeof err)) << err;
    std::string s = zktest::ReadFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); }
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) { std::memcpy(&v[at], &x, 2); }

// Each crafted file is refused with a reason, and nothing is read outside
// the file (the address sanitizer build checks that part).
TEST(Imaging, RefusesDamagedAndCraftedFiles)
{
    std::vector<uint8_t> bmp8 = Encode(Picture8(8, 4, false), ZK_IMAGE_BMP);
    std::vector<uint8_t> bmp24 = Encode(Picture24(8, 4), ZK_IMAGE_BMP);
    std::vector<uint8_t> pcx8 = Encode(Picture8(8, 4, false), ZK_IMAGE_PCX);
    std::vector<uint8_t> tga8 = Encode(Picture8(8, 4, false), ZK_IMAGE_TGA);
    std::vector<uint8_t> png = Encode(Picture24(8, 4), ZK_IMAGE_PNG);
    std::vector<uint8_t> jpg = Encode(Picture24(16, 16), ZK_IMAGE_JPG);
    std::vector<uint8_t> tif = Encode(Picture8(8, 4, false), ZK_IMAGE_TIF);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    auto edit = [](std::vector<uint8_t> v, auto f) {
        f(v);
        return v;
    };
    cases.push_back({"bmp cut in its header", std::vector<uint8_t>(bmp8.begin(), bmp8.begin() + 30), "ends inside"});
    cases.push_back({"bmp cut in its rows", std::vector<uint8_t>(bmp24.begin(), bmp24.end() - 10), "ends inside its rows"});
    cases.push_back({"bmp pixel offset past the end", edit(bmp24, [](auto& v) { Put32(v, 10, 1u << 30); }), "offset"});
    cases.push_back({"bmp 300 colours for 8 bits", edit(bmp8, [](auto& v) { Put32(v, 46, 300); }), "colour table"});
    cases.push_back({"bmp pixel past a short table", edit(bmp8, [](auto& v) { Put32(v, 46, 4); }), "names colour"});
    cases.push_back({"bmp 7 bits", edit(bmp24, [](auto& v) { Put16(v, 28, 7); }), "bits per pixel"});
    cases.push_back({"bmp huge width", edit(bmp24, [](auto& v) { Put32(v, 18, 0x7FFFFFFF); }), "too large"});
    cases.push_back({"bmp zero height", edit(bmp24, [](auto& v) { Put32(v, 22, 0); }), "no pixels"});
    cases.push_back({"bmp unknown header size", edit(bmp24, [](auto& v) { Put32(v, 14, 41); }), "header size"});
    // An RLE8 picture whose runs never end.
    cases.push_back({"bmp endless RLE", edit(bmp8, [](auto& v) {
                         Put32(v, 30, BI_RLE8);
                         for (size_t i = 14 + 40 + 1024; i < v.size(); i += 2) v[i] = 1, v[i + 1] = 0;
                     }),
                     "ends inside its rows"});
    cases.push_back({"pcx cut in its rows", std::vector<uint8_t>(pcx8.begin(), pcx8.begin() + 130), "ends inside"});
    cases.push_back({"pcx line too short", edit(pcx8, [](auto& v) { Put16(v, 66, 2); }), "line length"});
    cases.push_back({"pcx without its table", edit(pcx8, [](auto& v) { v[v.size() - 769] = 0; }), "256-colour table"});
    cases.push_back({"tga index outside its map", edit(tga8, [](auto& v) { Put16(v, 5, 16); }), "outside the TGA colour map"});
    cases.push_back({"tga map past the end", edit(tga8, [](auto& v) { Put16(v, 5, 0xFFFF); }), "ends inside"});
    cases.push_back({"tga cut in its pixels", std::vector<uint8_t>(tga8.begin(), tga8.end() - 5), "ends inside"});
    cases.push_back({"tga bad type", edit(tga8, [](auto& v) { v[2] = 7; }), "image type"});
    // Small files that claim huge pictures are refused before memory is taken.
    cases.push_back({"pcx line length far past its width", edit(pcx8, [](auto& v) { Put16(v, 66, 0xFFFE); }),
                     "does not fit its width"});
    cases.push_back({"pcx rows the file cannot hold", edit(pcx8, [](auto& v) { Put16(v, 10, 30000); }), "ends inside"});
    cases.push_back({"rle tga of more pixels than packets", edit(tga8, [](auto& v) {
                         v[2] = 9;
                         Put16(v, 12, 2000);
                         Put16(v, 14, 600);
                     }),
                     "ends inside"});
    cases.push_back({"png cut in half", std::vector<uint8_t>(png.begin(), png.begin() + (long)png.size() / 2), "PNG"});
    cases.push_back({"jpeg cut short", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 20), "JPEG"});
    cases.push_back({"tiff cut short", std::vector<uint8_t>(tif.begin(), tif.begin() + 12), "TIFF"});
    cases.push_back({"no picture", std::vector<uint8_t>(10, 'x'), "not a picture"});
    for (const Case& c : cases) {
        char err[256] = "";
        HGLOBAL g = ZkImageDecode(c.bytes.data(), c.bytes.size(), err, sizeof err);
        EXPECT_EQ(g, nullptr) << c.what;
        if (g) GlobalFree(g);
        EXPECT_NE(std::string(err).find(c.reason), std::string::npos) << c.what << ": " << err;
    }
    char err[256] = "";
    EXPECT_EQ(ZkImageLoad("/nonexistent/x.bmp", err, sizeof err), nullptr);
    EXPECT_NE(std::string(err).find("cannot open"), std::string::npos);
}

// Colour masks of 32-bit BMPs may be of any width up to 32 bits: each
// channel is scaled from its own width.
TEST(Imaging, BmpColourMasksOfAnyWidth)
{
    const struct {
        uint32_t red_mask, pixel, colour;
    } cases[] = {
        {0x00FF0000, 0x00120000, 0x120000},  // the usual 8 bits
        {0x00FF0000, 0x00120003, 0x12FFFF},  // 1-bit green and blue, set
        {0xFFFFFFFC, 0x80000000, 0x800000},  // 30 bits: half way
        {0xFFFFFFFC, 0xFFFFFFFC, 0xFF0000},
        {0xFFFFFFFF, 0x80000000, 0x800000},  // 32 bits
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> f(14 + 40 + 12 + 4, 0);
        f[0] = 'B', f[1] = 'M';
        Put32(f, 2, (uint32_t)f.size());
        Put32(f, 10, 14 + 40 + 12);
        Put32(f, 14, 40);
        Put32(f, 18, 1);
        Put32(f, 22, 1);
        Put16(f, 26, 1);
        Put16(f, 28, 32);
        Put32(f, 30, BI_BITFIELDS);
        Put32(f, 54, c.red_mask);
        Put32(f, 58, 0x1);
        Put32(f, 62, 0x2);
        Put32(f, 66, c.pixel);
        char err[256] = "";
        Loaded back(ZkImageDecode(f.data(), f.size(), err, sizeof err));
        ASSERT_TRUE(back.dib) << err;
        EXPECT_EQ(Pixel(back.dib, 0, 0), c.colour) << std::hex << c.red_mask << " " << c.pixel;
    }
}

// Files another program wrote, in the variants our writers never make
// (run-length BMP and TGA, a 32-bit BMP with colour masks in a long header,
// an old short-header BMP of 4 bits, 16-bit TGA, 4-bit interlaced and
// 16-bit PNG, LZW and deflate TIFF), read back with every pixel in place.
TEST(Imaging, ReadsWhatImageMagickWrites)
{
    if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    zktest::TempDir dir;
    // Red, with a lime block, a yellow, a blue and a white corner: colours
    // every variant, 5 bits a channel included, holds exactly.
    std::string src = dir.path + "/src.png";
    std::string make = "convert -size 13x7 xc:red -fill lime -draw 'rectangle 2,1 6,4' -fill blue -draw 'point 12,6' "
                       "-fill yellow -draw 'point 0,6' -fill white -draw 'point 12,0' '" + src + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    auto expected = [](int x, int y) -> uint32_t {
        if (x == 12 && y == 0) return 0xFFFFFF;
        if (x == 0 && y == 6) return 0xFFFF00;
        if (x == 12 && y == 6) return 0x0000FF;
        if (x >= 2 && x <= 6 && y >= 1 && y <= 4) return 0x00FF00;
        return 0xFF0000;
    };
    const struct {
        const char* options;
        const char* as;  // ImageMagick's name of the variant, then the file's extension
    } variants[] = {
        {"-type Palette -compress RLE", "BMP3:bmp"}, {"-type TrueColorAlpha", "BMP:bmp"},
        {"-type TrueColor", "BMP3:bmp"},             {"-type Palette", "BMP2:bmp"},
        // ImageMagick stores a TGA's rows as it holds them whatever origin it
        // declares: rows top first for a top-left origin, and a flipped
        // picture for a bottom-left one (rows bottom first).
        {"-type TrueColor -compress RLE -orient TopLeft", "TGA:tga"},
        {"-flip -type Palette -compress RLE -orient BottomLeft", "TGA:tga"},
        {"-flip -type TrueColor -depth 5 -define tga:bits=16 -orient BottomLeft", "TGA:tga"},
        {"-type Palette", "PCX:pcx"},                {"-type Palette", "PNG8:png"},
        {"", "PNG48:png"},                            {"-interlace PNG", "PNG:png"},
        {"-compress LZW", "TIFF:tif"},                {"-type TrueColor -compress zip", "TIFF:tif"},
    };
    int n = 0;
    for (const auto& var : variants) {
        std::string as = var.as, v = std::string(var.options) + " " + as;
        std::string target = dir.path + "/v" + std::to_string(n++) + "." + as.substr(as.find(':') + 1);
        std::string cmd = "convert '" + src + "' " + var.options + " " + as.substr(0, as.find(':') + 1) + "'" + target +
                          "' 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        char err[256] = "";
        Loaded back(ZkImageLoad(target.c_str(), err, sizeof err));
        ASSERT_TRUE(back.dib) << v << ": " << err;
        BITMAPINFOHEADER bh = back.header();
        ASSERT_EQ(bh.biWidth, 13) << v;
        ASSERT_EQ(bh.biHeight, 7) << v;
        int wrong = 0;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) wrong += Pixel(back.dib, x, y) != expected(x, y);
        EXPECT_EQ(wrong, 0) << v << ": pixel (12, 6) is " << std::hex << Pixel(back.dib, 12, 6);
    }
}

// What we write, ImageMagick reads with the same size and colours.
TEST(Imaging, ImageMagickReadsWhatWeWrite)
{
    if (std::system("identify -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    zktest::TempDir dir;
    Dib pic = Picture8(13, 7, false);
    for (const auto& f : formats) {
        std::string path = dir.path + "/m." + f.ext;
        char err[256];
        ASSERT_TRUE(ZkImageSave(pic.bytes.data(), pic.bytes.size(), path.c_str(), f.format, err, sizeof err)) << err;
        std::string out = dir.path + "/out.txt";
        std::string cmd = "identify -format '%w %h %[pixel:p{3,2}]' '" + path + "' > '" + out + "' 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << f.ext;
        std::string got = zktest::ReadFile(out);
        EXPECT_EQ(got.substr(0, 5), "13 7 ") << f.ext << ": " << got;
        if (!f.lossy) {
            // Pixel (3, 2) has colour index 7: red 22, green 248, blue 7.
            EXPECT_NE(got.find("(22,248,7)"), std::string::npos) << f.ext << ": " << got;
        }
    }
}

}  // namespace

namespace {

// A 122-byte uncompressed RGB TIFF whose one strip holds 12 bytes but
// whose header claims w x h pixels.
std::vector<uint8_t> TinyTiff(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> t = {'I', 'I', 42, 0, 8, 0, 0, 0, 8, 0};
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        const uint8_t e[12] = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(type), 0, 1, 0, 0, 0,
                               uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        t.insert(t.end(), e, e + 12);
    };
    const uint16_t SHORT = 3, LONG = 4;
    entry(256, LONG, w);
    entry(257, LONG, h);
    entry(258, SHORT, 8);    // bits per sample
    entry(259, SHORT, 1);    // no compression
    entry(262, SHORT, 2);    // RGB
    entry(273, LONG, 110);   // strip offset
    entry(277, SHORT, 3);    // samples per pixel
    entry(279, LONG, 12);    // strip byte count
    t.insert(t.end(), 4, 0);  // no next directory
    t.insert(t.end(), 12, 0x80);
    return t;
}

// A 200-byte deflate TIFF of 253 x 3588 pixels of 2049 samples each.
const std::vector<uint8_t> many_samples_tiff = {
    0x49, 0x49, 0x2a, 0x00, 0x1a, 0x00, 0x00, 0x00, 0x78, 0xda, 0xfb, 0xcf, 0xc0, 0xc0, 0xb0, 0x0a,
    0x4e, 0x43, 0x19, 0x20, 0x00, 0x00, 0x1a, 0xa0, 0x01, 0xff, 0x0e, 0x00, 0x00, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0xfd, 0x00, 0x02, 0x00, 0x01, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x04, 0x0e, 0x00, 0x00, 0x02, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
    0x03, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0a, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x11, 0x01, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
    0x12, 0x01, 0x03, 0x00, 0x09, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x15, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0xbd, 0xfc, 0x03, 0x00, 0x60, 0x60, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x17, 0x01, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00,
    0x1c, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x29, 0x01, 0x03, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x3d, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00
};

// Runs f in a child process whose address space may grow by at most
// `budget` bytes; true when f returned true there.
template <class F>
bool RunsWithin(size_t budget, F f)
{
    pid_t pid = fork();
    if (pid == 0) {
        unsigned long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        rlim_t limit = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + budget;
        rlimit r = {limit, limit};
        _exit(pages > 0 && setrlimit(RLIMIT_AS, &r) == 0 && f() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Small files that claim large pictures (each inside the 64-megapixel
// limit) are refused from their headers, before the picture or the
// decoder's buffers take memory: decoding one needs less than 64 MB.
TEST(Imaging, SmallFilesCannotClaimLargePictures)
{
    std::vector<uint8_t> bmp8 = Encode(Picture8(8, 4, false), ZK_IMAGE_BMP);
    std::vector<uint8_t> pcx8 = Encode(Picture8(8, 4, false), ZK_IMAGE_PCX);
    std::vector<uint8_t> tga8 = Encode(Picture8(8, 4, false), ZK_IMAGE_TGA);
    std::vector<uint8_t> png = Encode(Picture24(8, 4), ZK_IMAGE_PNG);
    std::vector<uint8_t> jpg = Encode(Picture24(16, 16), ZK_IMAGE_JPG);
    auto edit = [](std::vector<uint8_t> v, auto f) {
        f(v);
        return v;
    };
    auto be16 = [](std::vector<uint8_t>& v, size_t at, unsigned x) { v[at] = uint8_t(x >> 8), v[at + 1] = uint8_t(x); };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // null: decoded
    } cases[] = {
        {"tiff of 8000 x 8000", TinyTiff(8000, 8000), "cannot come from a file of 122 bytes"},
        {"tiff inside the free pixels", TinyTiff(1000, 1000), "TIFF"},
        {"tiff strip past the end", edit(TinyTiff(4, 1), [](auto& v) { Put32(v, 10 + 5 * 12 + 8, 200); }),
         "lies outside the file"},
        {"tiff of 2049 samples a pixel", many_samples_tiff, "samples"},
        {"png side chunk longer than the file", edit(png, [](auto& v) {
             const uint8_t chunk[] = {0x32, 0x64, 0x95, 0x25, 't', 'E', 'X', 't', 'a', 0, 'b'};
             v.insert(v.begin() + 33, chunk, chunk + sizeof chunk);
         }),
         "ends inside its PNG chunks"},
        {"run-length bmp of 8000 x 8000", edit(bmp8, [](auto& v) {
             Put32(v, 18, 8000);
             Put32(v, 22, 8000);
             Put32(v, 30, BI_RLE8);
             v[14 + 40 + 1024] = 0, v[14 + 40 + 1024 + 1] = 1;  // end of picture at once
         }),
         "cannot come from a file of"},
        {"pcx of 8000 x 8000", edit(pcx8, [](auto& v) {
             Put16(v, 8, 7999);
             Put16(v, 10, 7999);
             Put16(v, 66, 8000);
         }),
         "cannot come from a file of"},
        {"run-length tga of 8000 x 8000", edit(tga8, [](auto& v) {
             v[2] = 9;
             Put16(v, 12, 8000);
             Put16(v, 14, 8000);
         }),
         "cannot come from a file of"},
        {"png of 8000 x 8000", edit(png, [](auto& v) { Put32(v, 16, 0x401F0000), Put32(v, 20, 0x401F0000); }),
         "cannot come from a file of"},
        {"jpeg of 8000 x 8000", edit(jpg, [&](auto& v) {
             for (size_t i = 2; i + 8 < v.size(); ++i)
                 if (v[i] == 0xFF && v[i + 1] == 0xC0) {
                     be16(v, i + 5, 8000);
                     be16(v, i + 7, 8000);
                     break;
                 }
         }),
         "cannot come from a file of"},
    };
    for (const auto& c : cases) {
        auto refused_for_its_reason = [&c] {
            char err[256] = "";
            HGLOBAL g = ZkImageDecode(c.bytes.data(), c.bytes.size(), err, sizeof err);
            if (g) GlobalFree(g);
            return !g && std::strstr(err, c.reason) != nullptr;
        };
        EXPECT_TRUE(refused_for_its_reason()) << c.what;
        // The sanitizer's own memory leaves no room for a limit on the
        // address space.
        if (!zktest::UnderAddressSanitizer()) {
            EXPECT_TRUE(RunsWithin(64u << 20, refused_for_its_reason)) << c.what;
        }
    }
    // What the limit leaves room for: a real picture at the free size.
    Dib big = Picture24(1000, 1000);
    std::vector<uint8_t> png_big = Encode(big, ZK_IMAGE_PNG);
    EXPECT_LT(png_big.size(), 400000u);
    auto decodes = [&png_big] {
        HGLOBAL g = ZkImageDecode(png_big.data(), png_big.size(), nullptr, 0);
        if (g) GlobalFree(g);
        return g != nullptr;
    };
    EXPECT_TRUE(decodes());
    if (!zktest::UnderAddressSanitizer()) {
        EXPECT_TRUE(RunsWithin(64u << 20, decodes));
    }
}

}  // namespace imaging_test
