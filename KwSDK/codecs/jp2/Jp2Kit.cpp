/*
 * Wraps OpenJPEG so that a code-stream can be decoded tile by tile and read line by line. Create
 * comes first: it checks the size marker, connects the source through the callbacks and reads the
 * main header. Each OpenNextTile decodes one tile into the buffer of a Jp2Tile, and PullLine hands
 * out its rows as signed 32-bit samples. Errors from OpenJPEG and from this code meet in message,
 * where the first one stays. The source is borrowed, so it has to outlive its use here.
 */
#include "codecs/jp2/Jp2Kit.h"

#include "foundation/KwSizeMath.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <openjpeg.h>

namespace {

const int MESSAGE_SIZE = 256;
// More tiles than the code-stream's tile index (Isot, 16 bits) can name.
const uint64_t MAX_TILES = 65535;
// OpenJPEG keeps about a kilobyte of coding parameters per tile and component.
const uint64_t MAX_TILE_COMPONENTS = 65536;

// The first error OpenJPEG raises is the one worth reporting.
void RecordError(const char* text, void* data)
{
    char* message = static_cast<char*>(data);
    // Failed comes through here too, so its general text does not replace a specific message
    // OpenJPEG has already left.
    if (message[0] || !text)
        return;
    std::snprintf(message, MESSAGE_SIZE, "%s", text);
    size_t n = std::strlen(message);
    while (n > 0 && (message[n - 1] == '\n' || message[n - 1] == '\r'))
        message[--n] = 0;
}

void IgnoreMessage(const char*, void*) {}

OPJ_SIZE_T ReadFromSource(void* buffer, OPJ_SIZE_T n, void* user)
{
    Jp2CompressedSource* source = static_cast<Jp2CompressedSource*>(user);
    int got = source->Read(static_cast<unsigned char*>(buffer), n > (OPJ_SIZE_T)INT_MAX ? INT_MAX : (int)n);
    // OpenJPEG expects -1, not 0, at the end of the data.
    return got > 0 ? (OPJ_SIZE_T)got : (OPJ_SIZE_T)-1;
}

// A skip forward reads and drops the bytes.
OPJ_OFF_T SkipInSource(OPJ_OFF_T n, void* user)
{
    if (n < 0)
        return -1;
    Jp2CompressedSource* source = static_cast<Jp2CompressedSource*>(user);
    unsigned char scratch[4096];
    OPJ_OFF_T done = 0;
    // A skip of 10000 reads 4096, 4096 and 1808 bytes. If the data ends midway the distance
    // covered is returned; -1 means nothing could be skipped.
    while (done < n) {
        OPJ_OFF_T left = n - done;
        int got = source->Read(scratch, left > (OPJ_OFF_T)sizeof scratch ? (int)sizeof scratch : (int)left);
        if (got <= 0)
            break;
        done += got;
    }
    return done > 0 || n == 0 ? done : -1;
}

OPJ_BOOL SeekInSource(OPJ_OFF_T position, void* user)
{
    Jp2CompressedSource* source = static_cast<Jp2CompressedSource*>(user);
    return position >= 0 && source->Seek((uint64_t)position) ? OPJ_TRUE : OPJ_FALSE;
}

opj_codec_t* AsCodec(void* handle)
{
    return static_cast<opj_codec_t*>(handle);
}

opj_stream_t* AsStream(void* handle)
{
    return static_cast<opj_stream_t*>(handle);
}

uint32_t CeilDiv(uint32_t a, uint32_t b)
{
    // Rounds up: 255 over 2 gives 128. The sum is formed in 64 bits because a + b can pass 32. b
    // must not be 0, which OpenNextTile checks beforehand.
    return (uint32_t)(((uint64_t)a + b - 1) / b);
}

// Bytes per sample in OpenJPEG's tile output: 1, 2 or 4.
int SampleBytes(uint32_t precision)
{
    int bytes = (int)((precision + 7) / 8);
    // 17 to 24 bits would fit three bytes but are stored in four; 12 bits take two.
    return bytes == 3 ? 4 : bytes;
}

uint32_t Big32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The image and tile size marker (SIZ) checked before OpenJPEG sees it: the
// engine sets up every tile and component of the grid while it reads the
// main header, so a forged grid must be refused first.
const char* CheckGrid(Jp2CompressedSource* source)
{
    // SOC, then SIZ: marker, Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz,
    // YTsiz, XTOsiz, YTOsiz (32 bits each from Xsiz on), Csiz.
    unsigned char head[42];
    int got = 0;
    while (got < (int)sizeof head) {
        int n = source->Read(head + got, (int)sizeof head - got);
        if (n <= 0)
            break;
        got += n;
    }
    // SIZ has to follow SOC directly, which is what lets the fields be read at fixed offsets.
    if (got < (int)sizeof head || head[0] != 0xFF || head[1] != 0x4F || head[2] != 0xFF || head[3] != 0x51)
        return "Not a JPEG 2000 code-stream";
    uint32_t x1 = Big32(head + 8), y1 = Big32(head + 12), x0 = Big32(head + 16), y0 = Big32(head + 20);
    uint32_t tw = Big32(head + 24), th = Big32(head + 28), tx0 = Big32(head + 32), ty0 = Big32(head + 36);
    uint32_t components = (uint32_t)head[40] << 8 | head[41];
    // These tests keep the differences below from wrapping and the divisions from meeting a zero.
    if (x1 <= x0 || y1 <= y0 || tw == 0 || th == 0 || tx0 > x0 || ty0 > y0 || components == 0)
        return "Bad JPEG 2000 image or tile size";
    // Tiles are counted from the grid origin, rounding up: x1 = 1000, tx0 = 0 and tw = 256 give
    // 1255 / 256 = 4 columns.
    uint64_t columns = ((uint64_t)x1 - tx0 + tw - 1) / tw, rows = ((uint64_t)y1 - ty0 + th - 1) / th;
    if (columns * rows * components > MAX_TILE_COMPONENTS)
        return "JPEG 2000 grid of tiles too large";
    uint64_t area = 0, tileArea = 0;
    // A tile larger than the image is clipped to it: 4000 x 3000 in one huge tile with 3
    // components needs 4000 * 3000 * 12 = 144000000 bytes. The clipped tile is no larger than the
    // area checked next, so its own product cannot overflow.
    uint64_t tileWidth = tw < x1 - x0 ? tw : x1 - x0, tileHeight = th < y1 - y0 ? th : y1 - y0;
    if (!KwSDK::KwSafeMul((uint64_t)(x1 - x0), (uint64_t)(y1 - y0), &area) || area > KwSDK::KW_MAX_IMAGE_BYTES)
        return "JPEG 2000 image too large";
    // OpenJPEG holds a whole tile of every component as 32-bit samples.
    if (!KwSDK::KwSafeMul(tileWidth * tileHeight, (uint64_t)components * 4, &tileArea) ||
        tileArea > KwSDK::KW_MAX_IMAGE_BYTES)
        return "JPEG 2000 tiles too large";
    // OpenJPEG reads the main header itself, so the source has to go back to its first byte.
    return source->Seek(0) ? nullptr : "The JPEG 2000 code-stream cannot be read again";
}

} // namespace

Jp2Codestream::Jp2Codestream()
    : source(nullptr), stream(nullptr), codec(nullptr), image(nullptr), components(0), tileCount(0)
{
    message[0] = 0;
}

Jp2Codestream::~Jp2Codestream()
{
    Destroy();
}

// Tests each handle and then clears it, so it can run on a half-built object and more than once.
// The source is forgotten, not deleted.
void Jp2Codestream::Destroy()
{
    if (codec)
        opj_destroy_codec(AsCodec(codec));
    if (stream)
        opj_stream_destroy(AsStream(stream));
    if (image)
        opj_image_destroy(image);
    codec = nullptr;
    stream = nullptr;
    image = nullptr;
    source = nullptr;
    components = 0;
    tileCount = 0;
}

bool Jp2Codestream::Failed(const char* text)
{
    RecordError(text, message);
    return false;
}

// On failure, what has been built so far stays in the members until the next Create or the
// destructor frees it.
bool Jp2Codestream::Create(Jp2CompressedSource* input, bool fussy)
{
    Destroy();
    message[0] = 0;
    source = input;
    if (const char* refused = CheckGrid(source))
        return Failed(refused);
    opj_stream_t* s = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!s)
        return Failed("Out of memory");
    stream = s;
    // The null free function leaves the source alone when OpenJPEG destroys the stream.
    opj_stream_set_user_data(s, source, nullptr);
    // Length can count from the read position, as in JP2StreamSource, so this has to follow the
    // rewind in CheckGrid.
    opj_stream_set_user_data_length(s, source->Length());
    opj_stream_set_read_function(s, ReadFromSource);
    opj_stream_set_skip_function(s, SkipInSource);
    opj_stream_set_seek_function(s, SeekInSource);

    opj_codec_t* c = opj_create_decompress(OPJ_CODEC_J2K);
    if (!c)
        return Failed("Out of memory");
    codec = c;
    // Installed before the setup calls so that their errors are recorded as well.
    opj_set_error_handler(c, RecordError, message);
    opj_set_warning_handler(c, IgnoreMessage, nullptr);
    opj_set_info_handler(c, IgnoreMessage, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    // Strict mode makes OpenJPEG refuse cut-off data that it would otherwise decode as far as it
    // goes.
    if (!opj_setup_decoder(c, &params) || !opj_decoder_set_strict_mode(c, fussy ? OPJ_TRUE : OPJ_FALSE))
        return Failed("The JPEG 2000 decoder could not be set up");
    opj_image_t* header = nullptr;
    OPJ_BOOL ok = opj_read_header(s, c, &header);
    // Stored before the result is tested, so Destroy also frees an image handed back by a failed
    // call.
    image = header;
    if (!ok || !image)
        return Failed("Bad JPEG 2000 code-stream header");
    if (image->numcomps == 0 || image->numcomps > INT_MAX)
        return Failed("Bad JPEG 2000 component count");
    components = (int)image->numcomps;

    opj_codestream_info_v2_t* info = opj_get_cstr_info(c);
    if (!info)
        return Failed("Out of memory");
    uint64_t tiles = (uint64_t)info->tw * info->th;
    // Freed before the count is tested, so that the failing return does not leak it.
    opj_destroy_cstr_info(&info);
    if (tiles == 0 || tiles > MAX_TILES)
        return Failed("Bad JPEG 2000 tile count");
    tileCount = (int)tiles;
    return true;
}

int Jp2Codestream::GetNumComponents() const
{
    return components;
}

bool Jp2Codestream::GetDims(int component, Jp2Dims* dims) const
{
    if (!image || component < 0 || component >= components)
        return false;
    const opj_image_comp_t& c = image->comps[component];
    // The fields are unsigned, so values that would turn negative as an int are refused, with
    // *dims untouched.
    if (c.x0 > INT_MAX || c.y0 > INT_MAX || c.w > INT_MAX || c.h > INT_MAX)
        return false;
    dims->x = (int)c.x0;
    dims->y = (int)c.y0;
    dims->width = (int)c.w;
    dims->height = (int)c.h;
    return true;
}

// Can lower the count but not raise it again; the next Create resets it. OpenNextTile still
// decodes every component and merely fills fewer planes.
void Jp2Codestream::ApplyInputRestrictions(int n)
{
    if (n > 0 && n < components)
        components = n;
}

int Jp2Codestream::GetTileCount() const
{
    return tileCount;
}

bool Jp2Codestream::OpenNextTile(Jp2Tile* tile)
{
    // Closed first, so a failure below leaves a tile that reports no components.
    tile->Close();
    if (!codec)
        return Failed("No JPEG 2000 code-stream");
    OPJ_UINT32 index = 0, size = 0, count = 0;
    OPJ_INT32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    OPJ_BOOL goOn = OPJ_FALSE;
    if (!opj_read_tile_header(AsCodec(codec), AsStream(stream), &index, &size, &x0, &y0, &x1, &y1, &count, &goOn))
        return Failed("Bad JPEG 2000 tile header");
    // The normal end after the last tile: false, but without recording a message.
    if (!goOn)
        return false;
    if (count != image->numcomps || x0 < 0 || y0 < 0 || x1 <= x0 || y1 <= y0)
        return Failed("Bad JPEG 2000 tile geometry");

    // OpenJPEG writes the tile component after component, each packed in
    // samples of 1, 2 or 4 bytes by its precision.
    uint64_t total = 0;
    uint64_t offsets[Jp2Tile::MAX_PLANES] = {0, 0, 0};
    int used = components < Jp2Tile::MAX_PLANES ? components : Jp2Tile::MAX_PLANES;
    // Unused components are counted too, because OpenJPEG writes them all and the total has to
    // match its size.
    for (OPJ_UINT32 c = 0; c < count; c++) {
        const opj_image_comp_t& comp = image->comps[c];
        // dx and dy are divisors below, and PullLine shifts by precision - 1, which this range
        // keeps between 0 and 30.
        if (comp.dx == 0 || comp.dy == 0 || comp.prec == 0 || comp.prec > 31)
            return Failed("Bad JPEG 2000 component");
        uint32_t cx0 = CeilDiv((uint32_t)x0, comp.dx), cx1 = CeilDiv((uint32_t)x1, comp.dx);
        uint32_t cy0 = CeilDiv((uint32_t)y0, comp.dy), cy1 = CeilDiv((uint32_t)y1, comp.dy);
        if ((int)c < used) {
            Jp2Tile::Plane& p = tile->planes[c];
            p.dims.x = (int)cx0;
            p.dims.y = (int)cy0;
            p.dims.width = (int)(cx1 - cx0);
            p.dims.height = (int)(cy1 - cy0);
            p.precision = (int)comp.prec;
            p.sampleBytes = SampleBytes(comp.prec);
            p.isSigned = comp.sgnd != 0;
            p.nextLine = 0;
            offsets[c] = total;
        }
        // A 256 x 256 tile with three 8-bit components gives offsets 0, 65536 and 131072 and a
        // total of 196608.
        total += (uint64_t)(cx1 - cx0) * (cy1 - cy0) * SampleBytes(comp.prec);
    }
    if (total != size || total > KwSDK::KW_MAX_IMAGE_BYTES)
        return Failed("Bad JPEG 2000 tile size");
    // The buffer is reused from tile to tile and replaced when too small. Zeroing capacity first
    // keeps it in step with data if malloc fails.
    if (size > tile->capacity) {
        std::free(tile->data);
        tile->capacity = 0;
        tile->data = static_cast<unsigned char*>(std::malloc(size));
        if (!tile->data)
            return Failed("Out of memory");
        tile->capacity = size;
    }
    if (!opj_decode_tile_data(AsCodec(codec), index, tile->data, size, AsStream(stream)))
        return Failed("The JPEG 2000 tile could not be decoded");
    // Set this late because the buffer may have moved. The pointers hold until the same Jp2Tile is
    // used for another tile.
    for (int c = 0; c < used; c++)
        tile->planes[c].data = tile->data + offsets[c];
    tile->components = used;
    return true;
}

Jp2Tile::Jp2Tile() : data(nullptr), capacity(0), components(0)
{
    std::memset(planes, 0, sizeof planes);
}

Jp2Tile::~Jp2Tile()
{
    std::free(data);
}

// Keeps the buffer for the next tile; the destructor frees it.
void Jp2Tile::Close()
{
    components = 0;
}

bool Jp2Tile::GetDims(int component, Jp2Dims* dims) const
{
    if (component < 0 || component >= components)
        return false;
    *dims = planes[component].dims;
    return true;
}

int Jp2Tile::GetBitDepth(int component) const
{
    return component >= 0 && component < components ? planes[component].precision : 0;
}

// Each call moves the component on by one row and writes dims.width samples, for which line needs
// room. The index is not checked, so it must be below the tile's component count.
void Jp2Tile::PullLine(int component, int32_t* line)
{
    Plane& p = planes[component];
    int n = p.dims.width;
    // Lines asked for past the bottom come out as zeros.
    if (p.nextLine >= p.dims.height) {
        std::memset(line, 0, (size_t)n * sizeof *line);
        return;
    }
    const unsigned char* row = p.data + (size_t)p.nextLine * n * p.sampleBytes;
    p.nextLine++;
    // OpenJPEG adds the level shift of unsigned components; take it off.
    int32_t shift = p.isSigned ? 0 : (int32_t)(1u << (p.precision - 1));
    // For 8 unsigned bits the shift is 128: a stored 200 becomes 72 and a stored 0 becomes -128.
    // Signed samples are widened with their sign.
    switch (p.sampleBytes) {
    case 1:
        if (p.isSigned)
            for (int i = 0; i < n; i++)
                line[i] = reinterpret_cast<const signed char*>(row)[i];
        else
            for (int i = 0; i < n; i++)
                line[i] = (int32_t)row[i] - shift;
        break;
    case 2:
        if (p.isSigned)
            for (int i = 0; i < n; i++)
                line[i] = reinterpret_cast<const int16_t*>(row)[i];
        else
            for (int i = 0; i < n; i++)
                line[i] = (int32_t)reinterpret_cast<const uint16_t*>(row)[i] - shift;
        break;
    default:
        // One loop serves both kinds here, since the shift is 0 for signed components.
        for (int i = 0; i < n; i++)
            line[i] = reinterpret_cast<const int32_t*>(row)[i] - shift;
        break;
    }
}
