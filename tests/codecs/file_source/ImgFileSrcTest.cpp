// The image-file source: detection by magic numbers first and then the
// extension (case ignored), frame 0 of group formats, null for anything
// undetected, short or undecodable, and for every real test file of every
// decoder the same picture as that decoder gives directly.
#include "codecs/KwImgFileSrc.h"
#include "codecs/bmp/KwBMPDecoder.h"
#include "codecs/emf/KwEMFDecoder.h"
#include "codecs/gif/KwGIFDecoder.h"
#include "codecs/ico/KwICODecoder.h"
#include "codecs/jp2/KwJP2Decoder2.h"
#include "codecs/jpeg/KwJPEGDecoder.h"
#include "codecs/pcx/KwPCXDecoder.h"
#include "codecs/png/KwPNGDecoder.h"
#include "codecs/pnm/KwPNMDecoder.h"
#include "codecs/tga/KwTGADecoder.h"
#include "codecs/tiff/KwTIFFDecoder.h"
#include "codecs/wmf/KwWMFDecoder.h"

#include "KwTestFiles.h"
#include "MetaRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace KwSDK;
using namespace metatest;

namespace {

// Joins with a backslash but adds none at the end, so callers put their own before the file name.
// The root comes from KW_TESTDATA, with one folder for each area below it.
std::string DataDir(const char* area)
{
    return kwtest::EnvPath("KW_TESTDATA") + "\\" + area;
}

// A temporary folder that lives as long as the object. A failed ASSERT returns from the test
// function, so the destructor still runs and clears the folder then too.
class Scratch {
public:
    Scratch()
    {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        // GetTempPathA's result already ends in a backslash, so none is added here. The process id
        // keeps test programs running side by side apart, but two Scratch objects alive in one
        // process would share a folder, and the first to go would delete the other's files. Keep
        // to one at a time.
        path = std::string(base) + "kwmeta-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~Scratch() { kwtest::RemoveTree(path); }
    // Returns the full path, ready to pass to SetFile. The name's upper and lower case is kept as
    // given, which the extension tests need.
    std::string Write(const std::string& name, const Bytes& bytes) const
    {
        const std::string file = path + "\\" + name;
        WriteFile(file, bytes);
        return file;
    }
    std::string path;
};

// The length is passed in because test data may hold zero bytes: a plain conversion from text
// would stop at the first one.
Bytes Of(const char* text, size_t n) { return Bytes(text, text + n); }

// Detection alone: ten bytes decide by magic, else the extension does.
TEST(ImgFileSrcDetect, MagicFirstThenExtension)
{
    Scratch dir;
    // Sixteen zeros match no magic number. Alone they leave the decision to the extension; after a
    // short head they lift the file over the ten-byte minimum, so "BM" becomes 18 bytes.
    const Bytes tail(16, 0);
    auto with = [&](const char* head, size_t n) {
        Bytes b = Of(head, n);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // Each row holds a name, contents, the expected SetFile result and the expected format.
    // "picture.pcx" with PNG bytes is PNG, since magic wins; "c.tga" with the near miss "GIF8xb"
    // falls back to its extension, while "c.gif" with the same bytes is refused, because .gif is
    // not accepted by extension alone. "P6 " fails likewise: the magic needs the newline and .ppm
    // gives no fallback. In "photo.pcx.bak" the last extension counts.
    struct Case { const char* name; Bytes bytes; int ok; int format; } cases[] = {
        {"a.jpg", with("\xFF\xD8\xFF\xE0", 4), 1, IMAGE_FILE_JPEG},
        {"a.bmp", with("BM", 2), 1, IMAGE_FILE_BMP},
        {"picture.pcx", with("\x89PNG\r\n\x1A\n", 8), 1, IMAGE_FILE_PNG},
        {"a.gif", with("GIF87a", 6), 1, IMAGE_FILE_GIF},
        {"b.gif", with("GIF89a", 6), 1, IMAGE_FILE_GIF},
        {"c.tga", with("GIF8xb", 6), 1, IMAGE_FILE_TGA},
        {"c.gif", with("GIF8xb", 6), 0, IMAGE_FILE_UNKNOWN},
        {"a.pnm", with("P1\n", 3), 1, IMAGE_FILE_PBM},
        {"b.pnm", with("P4\n", 3), 1, IMAGE_FILE_PBM},
        {"c.pnm", with("P5\n", 3), 1, IMAGE_FILE_PGM},
        {"d.pnm", with("P3\n", 3), 1, IMAGE_FILE_PPM},
        {"e.ppm", with("P6 ", 3), 0, IMAGE_FILE_UNKNOWN},
        {"a.dat", with("\xD7\xCD\xC6\x9A", 4), 1, IMAGE_FILE_WMF},
        {"PHOTO.PCX", tail, 1, IMAGE_FILE_PCX},
        {"photo.pcx.bak", tail, 0, IMAGE_FILE_UNKNOWN},
        {"a.Tif", tail, 1, IMAGE_FILE_TIFF},
        {"a.TIFF", tail, 1, IMAGE_FILE_TIFF},
        {"a.jp2", tail, 1, IMAGE_FILE_JP2},
        {"a.jpc", tail, 1, IMAGE_FILE_JPC},
        {"a.pgx", tail, 1, IMAGE_FILE_PGX},
        {"a.ras", tail, 1, IMAGE_FILE_RAS},
        {"a.emf", tail, 1, IMAGE_FILE_EMF},
        {"a.ico", tail, 1, IMAGE_FILE_ICO},
        {"a.cur", tail, 1, IMAGE_FILE_CUR},
        {"a.j2k", tail, 0, IMAGE_FILE_UNKNOWN},
        {"noextension", tail, 0, IMAGE_FILE_UNKNOWN},
        {"x.pcx", Bytes(9, 0), 0, IMAGE_FILE_UNKNOWN},   // fewer than ten bytes
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::string file = dir.Write(cases[i].name, cases[i].bytes);
        // A new source for each row, so that a refused file cannot show a format left from the row
        // before.
        KwImgFileSrc src;
        EXPECT_EQ(src.SetFile(file.c_str()), cases[i].ok) << "row " << i << " " << cases[i].name;
        EXPECT_EQ(src.GetFormat(), cases[i].format) << "row " << i << " " << cases[i].name;
    }
    // A dot only in a folder name is no extension.
    const std::string folder = dir.path + "\\a.pcx";
    // No row above may be named "a.pcx": a folder cannot be made where a file of that name exists,
    // and the check below would then pass merely because its file is missing.
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteFile(folder + "\\file", tail);
    KwImgFileSrc src;
    EXPECT_EQ(src.SetFile((folder + "\\file").c_str()), 0);
    // The extension is a known one, yet the file must also exist and be readable.
    EXPECT_EQ(src.SetFile((dir.path + "\\missing.pcx").c_str()), 0);
}

// The source is first proved to work with a good file, so that the null image at the end can come
// only from the later failed call and not from a source that never decoded.
TEST(ImgFileSrcDetect, FailedSetFileForgetsTheEarlierFile)
{
    const std::string good = DataDir("file_source") + "\\pic.bmp";
    KwImgFileSrc src;
    EXPECT_EQ(src.GetImage(), nullptr) << "before any file";
    ASSERT_EQ(src.SetFile(good.c_str()), 1);
    KwImage* image = src.GetImage();
    ASSERT_NE(image, nullptr);
    image->Release();
    EXPECT_EQ(src.SetFile((good + ".bak").c_str()), 0);
    EXPECT_EQ(src.GetFormat(), IMAGE_FILE_UNKNOWN);
    EXPECT_EQ(src.GetImage(), nullptr);
}

// Every format of the table from one real file each, written by Debian's
// tools; group formats give frame 0.
TEST(ImgFileSrcDecode, OneRealFileOfEveryFormat)
{
    // Beside one file for each format, some rows test detection on real data: "PHOTO.PCX" and
    // "pic.TIFF" for letter case, "png-named.pcx" for magic winning over the extension. The icon
    // and cursor are 32 x 32, so their size differs from the 40 x 30 of the rest.
    struct Case { const char* name; int format; int width, height; } cases[] = {
        {"photo.jpg", IMAGE_FILE_JPEG, 40, 30},  {"pic.bmp", IMAGE_FILE_BMP, 40, 30},
        {"pic.png", IMAGE_FILE_PNG, 40, 30},     {"anim.gif", IMAGE_FILE_GIF, 40, 30},
        {"pic.pcx", IMAGE_FILE_PCX, 40, 30},     {"PHOTO.PCX", IMAGE_FILE_PCX, 40, 30},
        {"pic.tif", IMAGE_FILE_TIFF, 40, 30},    {"pic.TIFF", IMAGE_FILE_TIFF, 40, 30},
        {"pic.jp2", IMAGE_FILE_JP2, 40, 30},     {"pic.jpc", IMAGE_FILE_JPC, 40, 30},
        {"pic.pgx", IMAGE_FILE_PGX, 40, 30},     {"pic.ppm", IMAGE_FILE_PPM, 40, 30},
        {"plain.ppm", IMAGE_FILE_PPM, 40, 30},   {"pic.pgm", IMAGE_FILE_PGM, 40, 30},
        {"pic.pbm", IMAGE_FILE_PBM, 40, 30},     {"pic.ras", IMAGE_FILE_RAS, 40, 30},
        {"pic.tga", IMAGE_FILE_TGA, 40, 30},     {"pic.ico", IMAGE_FILE_ICO, 32, 32},
        {"pic.cur", IMAGE_FILE_CUR, 32, 32},     {"png-named.pcx", IMAGE_FILE_PNG, 40, 30},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::string file = DataDir("file_source") + "\\" + cases[i].name;
        KwImgFileSrc src;
        ASSERT_EQ(src.SetFile(file.c_str()), 1) << "row " << i << " " << cases[i].name;
        EXPECT_EQ(src.GetFormat(), cases[i].format) << "row " << i << " " << cases[i].name;
        KwImage* image = src.GetImage();
        ASSERT_NE(image, nullptr) << "row " << i << " " << cases[i].name;
        EXPECT_EQ(image->GetWidth(), cases[i].width) << "row " << i << " " << cases[i].name;
        EXPECT_EQ(image->GetHeight(), cases[i].height) << "row " << i << " " << cases[i].name;
        // One reference, the caller's: releasing it frees the image.
        image->AddRef();
        image->Release();
        image->Release();
        EXPECT_EQ(src.GetImageGroup() != nullptr, cases[i].format == IMAGE_FILE_GIF) << "row " << i;
    }
}

// The icon decoder does make an image group, as DirectDecode uses it, but the source hands out
// none for icons. Using one source for both files also shows that the GIF's group is not kept
// after the next SetFile.
TEST(ImgFileSrcDecode, GifGroupHasEveryFrameAndIcoHasNone)
{
    KwImgFileSrc src;
    ASSERT_EQ(src.SetFile((DataDir("file_source") + "\\anim.gif").c_str()), 1);
    KwImageGroup* group = src.GetImageGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCount(), 2);
    group->Release();
    ASSERT_EQ(src.SetFile((DataDir("file_source") + "\\pic.ico").c_str()), 1);
    EXPECT_EQ(src.GetImageGroup(), nullptr);
}

TEST(ImgFileSrcDecode, RecordedMetafilesAndUndecodableFiles)
{
    Scratch dir;
    Picture reference;
    const std::string wmf = dir.Write("scene.wmf", RecordSceneWmf(&reference));
    // The upper-case extension is deliberate: the same test then covers case being ignored for a
    // recorded metafile.
    const std::string emf = dir.Write("scene.EMF", RecordSceneEmf(&reference));
    KwImgFileSrc src;
    ASSERT_EQ(src.SetFile(wmf.c_str()), 1);
    EXPECT_EQ(src.GetFormat(), IMAGE_FILE_WMF);
    KwImage* image = src.GetImage();
    ASSERT_NE(image, nullptr);
    // The two metafile decoders give different channel orders, BGR24 here and RGB24 for the EMF
    // below. The source passes each through unchanged, so code using these images must look at the
    // type.
    EXPECT_EQ(image->GetType(), IMAGE_TYPE_BGR24);
    EXPECT_EQ(image->GetWidth(), SCENE_WIDTH);
    image->Release();
    ASSERT_EQ(src.SetFile(emf.c_str()), 1);
    EXPECT_EQ(src.GetFormat(), IMAGE_FILE_EMF);
    image = src.GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetType(), IMAGE_TYPE_RGB24);
    image->Release();

    // Detected but not decodable: null, no crash.
    const std::string broken = dir.Write("broken.png", Of("\x89PNG\r\n\x1A\n\0\0\0\0\0", 13));
    ASSERT_EQ(src.SetFile(broken.c_str()), 1);
    EXPECT_EQ(src.GetImage(), nullptr);
}

// A sink that records what it is given. It notes the size and does not keep the object, so the
// tests can compare sizes after Push has returned.
struct Sink : IKwSinkPin {
    std::vector<int> sizes;
    int notified = 0;
    int Receive(KwObject* data) override
    {
        KwImage* image = dynamic_cast<KwImage*>(data);
        KwBuffer* bytes = image ? image->GetBuffer() : nullptr;
        // -1 marks an object that is no image or has no buffer; a real size cannot be mistaken for
        // it, and the entry still counts as one delivery.
        sizes.push_back(bytes ? bytes->GetSize() : -1);
        if (bytes)
            bytes->Release();
        // The pushed image carries the undecoded file, not pixels, and its type says so. The 0
        // stands in when the cast failed, so that the check fails instead of reading through null.
        EXPECT_EQ(image ? image->GetType() : 0, IMAGE_TYPE_FILE_DATA);
        // Push gives 2 for two sinks that each return 1 here, and 0 when there are none.
        return 1;
    }
    void Notify(int code) override { notified = code; }
};

TEST(ImgFileSrcPins, PushGivesEverySinkTheFileBytes)
{
    const std::string file = DataDir("file_source") + "\\pic.bmp";
    const Bytes bytes = ReadFile(file);
    KwImgFileSrc src;
    ASSERT_EQ(src.SetFile(file.c_str()), 1);
    EXPECT_EQ(src.Push(), 0) << "no sinks";
    Sink* a = new Sink;
    Sink* b = new Sink;
    // The test's own references keep both sinks alive after RemoveSink; they are given back at the
    // end.
    a->AddRef();
    b->AddRef();
    src.AddSink(a);
    src.AddSink(b);
    EXPECT_EQ(src.Push(), 2);
    // Must stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(a->sizes.size(), 1u);
    EXPECT_EQ(a->sizes[0], (int)bytes.size());
    EXPECT_EQ(b->sizes.size(), 1u);
    // Sent while both sinks are still attached. The value differs from the initial 0 of notified,
    // so a sink that was missed shows up.
    src.Notify(7);
    EXPECT_EQ(a->notified, 7);
    EXPECT_EQ(b->notified, 7);
    src.RemoveSink(a);
    src.RemoveSink(b);
    a->Release();
    b->Release();
}

// The decoder a file's format names, run directly: the picture the source
// must hand out for the same file.
KwImage* DirectDecode(int format, const std::string& path)
{
    const KwString p(path.c_str());
    // Generic lambdas, since the decoders are used through equal method names and not through a
    // common base.
    auto single = [&](auto& d) { return d.OpenFile(p) ? d.CreateImage() : nullptr; };
    // The return type is written out because the body returns both a bare nullptr and a KwImage*,
    // from which no single type can be deduced.
    auto first = [&](auto& d) -> KwImage* {
        if (!d.OpenFile(p))
            return nullptr;
        KwImageGroup* g = d.CreateImageGroup();
        if (!g)
            return nullptr;
        KwImage* f = g->GetAt(0);
        // The frame from GetAt has its own reference, so it outlives the group released here.
        g->Release();
        return f;
    };
    switch (format) {
    case IMAGE_FILE_JPEG: { KwJPEGDecoder d; return single(d); }
    case IMAGE_FILE_BMP:  { KwBMPDecoder d; return single(d); }
    case IMAGE_FILE_PNG:  { KwPNGDecoder d; return single(d); }
    case IMAGE_FILE_GIF:  { KwGIFDecoder d; return first(d); }
    case IMAGE_FILE_PCX:  { KwPCXDecoder d; return single(d); }
    case IMAGE_FILE_TIFF: { KwTIFFDecoder d; return single(d); }
    case IMAGE_FILE_JP2:  { KwJP2Decoder2 d; return single(d); }
    case IMAGE_FILE_JPC:  { KwJPCDecoder2 d; return single(d); }
    case IMAGE_FILE_PGX:  { KwPGXDecoder d; return single(d); }
    case IMAGE_FILE_PPM: case IMAGE_FILE_PGM: case IMAGE_FILE_PBM: { KwPNMDecoder d; return single(d); }
    case IMAGE_FILE_RAS:  { KwRASDecoder d; return single(d); }
    case IMAGE_FILE_TGA:  { KwTGADecoder d; return single(d); }
    case IMAGE_FILE_ICO: case IMAGE_FILE_CUR: { KwICODecoder d; return first(d); }
    case IMAGE_FILE_WMF:  { KwWMFDecoder d; return single(d); }
    case IMAGE_FILE_EMF:  { KwEMFDecoder d; return single(d); }
    default: return nullptr;
    }
}

// Format each file should be detected as, from what its writer made.
int ExpectedFormat(const std::string& path)
{
    const Bytes head = ReadFile(path);
    // Without a dot, rfind gives npos and adding 1 wraps to 0: the whole path becomes the
    // extension, matches no row, and the result is 0.
    std::string ext = path.substr(path.rfind('.') + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    struct { const char* ext; int format; } byExtension[] = {
        {"jpg", IMAGE_FILE_JPEG}, {"bmp", IMAGE_FILE_BMP}, {"png", IMAGE_FILE_PNG},
        {"gif", IMAGE_FILE_GIF},  {"pcx", IMAGE_FILE_PCX}, {"tif", IMAGE_FILE_TIFF},
        {"tiff", IMAGE_FILE_TIFF}, {"jp2", IMAGE_FILE_JP2}, {"jpc", IMAGE_FILE_JPC},
        {"pgx", IMAGE_FILE_PGX},  {"ras", IMAGE_FILE_RAS}, {"tga", IMAGE_FILE_TGA},
        {"ico", IMAGE_FILE_ICO},  {"cur", IMAGE_FILE_CUR}, {"ppm", IMAGE_FILE_PPM},
        {"pgm", IMAGE_FILE_PGM},  {"pbm", IMAGE_FILE_PBM},
    };
    for (auto& e : byExtension)
        if (ext == e.ext)
            return e.format;
    // 0 tells the caller to skip the file, as for notes or scripts lying among the pictures.
    return 0;
}

// Walks subfolders too and appends to the list, so several areas can be gathered into one. A
// missing folder adds nothing and raises no error; the count at the end of the calling test guards
// against that.
void CollectFiles(const std::string& dir, std::vector<std::string>* out)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    // The first entry is already in found after FindFirstFileA, so it is handled before the next
    // is asked for.
    do {
        const std::string name = found.cFileName;
        // Following these two entries would make the recursion go round without end.
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectFiles(dir + "\\" + name, out);
        else if (name.find(".ref.") == std::string::npos)
            out->push_back(dir + "\\" + name);
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

// Exact equality, byte for byte, with no tolerance. The type is compared first, since equal bytes
// in another channel order would be another picture.
bool SamePicture(KwImage* a, KwImage* b)
{
    if (a->GetType() != b->GetType() || a->GetWidth() != b->GetWidth()
        || a->GetHeight() != b->GetHeight())
        return false;
    KwBuffer* pa = a->GetBuffer();
    KwBuffer* pb = b->GetBuffer();
    // The sizes must match before memcmp, which takes its length from the first buffer alone. A
    // missing buffer on either side counts as different.
    const bool same = pa && pb && pa->GetSize() == pb->GetSize()
                      && memcmp(pa->GetData(0), pb->GetData(0), pa->GetSize()) == 0;
    if (pa)
        pa->Release();
    if (pb)
        pb->Release();
    return same;
}

// Every real test file the decoders' own data scripts write, through the
// source: the format its writer made (PNM files by their magic line, which
// a "P6 " header does not have), and the very picture its decoder gives.
TEST(ImgFileSrcDecode, EveryDecodersRealFilesThroughTheSource)
{
    std::vector<std::string> files;
    for (const char* area : {"bmp_gif_tga", "jpeg_png_tiff_jp2", "pcx_ico_pnm", "file_source"})
        CollectFiles(DataDir(area), &files);
    int compared = 0, decoded = 0;
    for (const std::string& file : files) {
        const int expected = ExpectedFormat(file);
        if (!expected)
            continue;
        const Bytes head = ReadFile(file);
        KwImgFileSrc src;
        const int ok = src.SetFile(file.c_str());
        // This also makes reading head[2] below valid.
        if (head.size() < 10) {
            EXPECT_EQ(ok, 0) << file;
            continue;
        }
        const bool pnm = expected == IMAGE_FILE_PPM || expected == IMAGE_FILE_PGM
                         || expected == IMAGE_FILE_PBM;
        if (pnm && head[2] != '\n')
            continue;
        // Formats known by their extension are always detected; those known
        // by their magic numbers only when the writer put them there (a
        // damaged fixture may not).
        const bool byExtension = expected == IMAGE_FILE_PCX || expected == IMAGE_FILE_TIFF
                                 || expected == IMAGE_FILE_JP2 || expected == IMAGE_FILE_JPC
                                 || expected == IMAGE_FILE_PGX || expected == IMAGE_FILE_RAS
                                 || expected == IMAGE_FILE_TGA || expected == IMAGE_FILE_ICO
                                 || expected == IMAGE_FILE_CUR;
        if (!ok) {
            EXPECT_FALSE(byExtension) << file;
            continue;
        }
        // A file whose first bytes match another format is that format.
        const int got = src.GetFormat();
        // For example "png-named.pcx" is expected as PCX from its name but detected as PNG. Such a
        // difference is accepted only towards a format known by magic; a .pcx reported as TIFF
        // would fail.
        if (got != expected) {
            const bool byMagic = got == IMAGE_FILE_JPEG || got == IMAGE_FILE_BMP
                                 || got == IMAGE_FILE_PNG || got == IMAGE_FILE_GIF
                                 || got == IMAGE_FILE_PPM || got == IMAGE_FILE_PGM
                                 || got == IMAGE_FILE_PBM || got == IMAGE_FILE_WMF;
            EXPECT_TRUE(byMagic) << file << ": detected as " << got;
        }
        KwImage* through = src.GetImage();
        // Uses the format the source reported, not the expected one, so both sides run the same
        // decoder even where magic overruled the name.
        KwImage* direct = DirectDecode(src.GetFormat(), file);
        // Two nulls agree: a damaged file passes when both ways refuse it. It is counted as
        // compared but not as decoded.
        EXPECT_EQ(through != nullptr, direct != nullptr) << file;
        if (through && direct) {
            EXPECT_TRUE(SamePicture(through, direct)) << file;
            ++decoded;
        }
        if (through)
            through->Release();
        if (direct)
            direct->Release();
        ++compared;
    }
    printf("%d files compared, %d decoded\n", compared, decoded);
    // Without this lower bound the test would pass on missing or empty data folders, having
    // compared nothing.
    EXPECT_GT(compared, 20);
}

} // namespace
