/*
 * Walks the boxes of a JP2 file down to its code-stream and serves the bytes from there.
 * Jp2SourceState reads the top-level boxes one after another; nested boxes read through their
 * parent, so a bounded parent stops its children at its own end. All boxes share one stream
 * position, so a box has to be closed before its next sibling is opened. After the walk the open
 * code-stream box is kept in the state, and JP2StreamSource reads and seeks within it.
 * JPCStreamSource offers the same calls directly on a stream.
 */
#include "codecs/jp2/Jp2Box.h"

#include "codecs/IKwCoder.h"

#include <climits>
#include <cmath>
#include <new>

namespace {

// Puts the first letter highest, so the constants compare directly with the big-endian type that
// Open assembles: 'j', 'P' and two spaces give 0x6A502020. The casts keep a negative char from
// spreading its sign into the upper bytes.
constexpr uint32_t BoxType(char a, char b, char c, char d)
{
    return (uint32_t)(unsigned char)a << 24 | (uint32_t)(unsigned char)b << 16 |
           (uint32_t)(unsigned char)c << 8 | (uint32_t)(unsigned char)d;
}

const uint32_t BOX_SIGNATURE = BoxType('j', 'P', ' ', ' ');
const uint32_t BOX_FILE_TYPE = BoxType('f', 't', 'y', 'p');
const uint32_t BOX_HEADER = BoxType('j', 'p', '2', 'h');
const uint32_t BOX_CODESTREAM = BoxType('j', 'p', '2', 'c');
const uint32_t BOX_IMAGE_HEADER = BoxType('i', 'h', 'd', 'r');
const uint32_t BOX_BITS = BoxType('b', 'p', 'c', 'c');
const uint32_t BOX_COLOUR = BoxType('c', 'o', 'l', 'r');
const uint32_t BOX_PALETTE = BoxType('p', 'c', 'l', 'r');
const uint32_t BOX_MAPPING = BoxType('c', 'm', 'a', 'p');
const uint32_t BOX_CHANNELS = BoxType('c', 'd', 'e', 'f');
const uint32_t BOX_RESOLUTION = BoxType('r', 'e', 's', ' ');
const uint32_t BOX_CAPTURE_RES = BoxType('r', 'e', 's', 'c');
const uint32_t BOX_DISPLAY_RES = BoxType('r', 'e', 's', 'd');
const uint32_t BRAND_JP2 = BoxType('j', 'p', '2', ' ');
// Content of the signature box.
const uint32_t JP2_SIGNATURE = 0x0D0A870A;
// The only compression type of the image header box (JPEG 2000).
const uint8_t IHDR_COMPRESSION = 7;
// Bits per component: a 7-bit depth minus one, below 38; 255 defers to bpcc.
const uint8_t BPC_VARIES = 255;

// The top bit is the sign flag and does not count towards the depth: 0x07 and 0x87 both pass as 8
// bits, while 0x26 (38) is refused.
bool ValidDepth(uint8_t bpc)
{
    return (bpc & 0x7F) < 38;
}

} // namespace

// ---------------------------------------------------------------- Jp2Box

Jp2Box::Jp2Box()
    : type(0), length(0), remaining(0), bounded(false), stream(nullptr), parent(nullptr), error(""),
      contentStart(-1), contentLength(0)
{
}

// A read through the parent lowers the parent's remaining too, which keeps the nested counts in
// step. Errors are folded to 0, which callers take as the end of the data.
int Jp2Box::ReadRaw(void* buffer, int n)
{
    int got = parent ? parent->Read(buffer, n) : (stream ? stream->Read(buffer, n) : 0);
    return got > 0 ? got : 0;
}

bool Jp2Box::Open(KwSDK::IKwIOStream* input, Jp2Box* container)
{
    type = 0;
    length = 0;
    remaining = 0;
    bounded = false;
    stream = input;
    parent = container;
    error = "";
    unsigned char head[8];
    int got = 0;
    while (got < 8) {
        int n = ReadRaw(head + got, 8 - got);
        if (n <= 0)
            break;
        got += n;
    }
    // Up to three bytes count as the end of the container: type stays 0 and IsOpen() is false.
    // Four to seven bytes are a cut-off header and an error.
    if (got < 4)
        return true;
    if (got < 8) {
        error = "Illegal box length field encountered in JP2 file.";
        return false;
    }
    uint32_t boxLength = (uint32_t)head[0] << 24 | head[1] << 16 | head[2] << 8 | head[3];
    uint32_t boxType = (uint32_t)head[4] << 24 | head[5] << 16 | head[6] << 8 | head[7];
    // Type 0 marks a closed box, so it cannot be accepted from a file.
    if (boxType == 0) {
        error = "Illegal box type encountered in JP2 file.";
        return false;
    }
    if (boxLength == 1) {
        // The 64-bit length follows as two 32-bit halves.
        type = boxType;
        uint32_t high = 0, low = 0;
        // Read refuses a closed box, so the type is set just for these two reads. Clearing it
        // again leaves the box closed if the check below fails.
        bool whole = ReadUInt32(&high) && ReadUInt32(&low);
        type = 0;
        if (!whole || (high == 0 && low < 16)) {
            error = "Illegal extended box length encountered in JP2 file.";
            return false;
        }
        // The length includes 16 header bytes: low = 116 leaves 100 bytes of content. A non-zero
        // high half leaves the box unbounded, as a length of 0 does.
        if (high == 0) {
            bounded = true;
            remaining = low - 16;
        }
    } else if (boxLength != 0) {
        if (boxLength < 8) {
            error = "Illegal box length field encountered in JP2 file.";
            return false;
        }
        // A length of 20 leaves 12 bytes of content; 8 is legal and makes an empty box.
        bounded = true;
        remaining = boxLength - 8;
    }
    type = boxType;
    length = boxLength;
    // Taken once the header is read, as the origin for SeekContent. Nested boxes get -1, which
    // bars them from seeking, since a jump would put the parent's count out of step.
    contentStart = parent || !stream ? -1 : stream->Tell();
    contentLength = remaining;
    return true;
}

int Jp2Box::Read(void* buffer, int n)
{
    if (!IsOpen()) {
        error = "Attempting to read from a closed JP2 file box.";
        return -1;
    }
    // Keeps a read from running into the next box. A bounded box that is used up returns 0 but is
    // still open.
    if (bounded && (uint64_t)n > remaining)
        n = (int)remaining;
    if (n <= 0)
        return 0;
    int got = ReadRaw(buffer, n);
    if (bounded)
        remaining -= (uint64_t)got;
    return got;
}

// Gathers the four bytes over as many reads as it takes. On failure *value is untouched, but the
// bytes of a cut-off number are consumed.
bool Jp2Box::ReadUInt32(uint32_t* value)
{
    unsigned char b[4];
    int got = 0;
    while (got < 4) {
        int n = Read(b + got, 4 - got);
        if (n <= 0)
            return false;
        got += n;
    }
    *value = (uint32_t)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
    return true;
}

bool Jp2Box::ReadUInt16(uint16_t* value)
{
    unsigned char b[2];
    if (Read(b, 1) != 1 || Read(b + 1, 1) != 1)
        return false;
    *value = (uint16_t)(b[0] << 8 | b[1]);
    return true;
}

bool Jp2Box::ReadUInt8(uint8_t* value)
{
    return Read(value, 1) == 1;
}

// Returns the distance covered, which can be less than n; the palette branch of ReadSubBox
// compares the two to detect a cut-off box.
uint64_t Jp2Box::Skip(uint64_t n)
{
    if (!IsOpen())
        return 0;
    if (bounded && n > remaining)
        n = remaining;
    uint64_t done = 0;
    if (parent) {
        done = parent->Skip(n);
    } else {
        // Seek takes an int, so long distances go in steps of at most 1 GiB: 1.5 GiB takes two.
        // Progress is measured with Tell, and a step that does not move forward ends the loop.
        while (done < n) {
            uint64_t left = n - done;
            int step = left > (1u << 30) ? (1 << 30) : (int)left;
            int before = stream->Tell();
            if (before < 0 || !stream->Seek(step, 1))
                break;
            int after = stream->Tell();
            if (after <= before)
                break;
            done += (uint64_t)(after - before);
        }
    }
    if (bounded)
        remaining -= done;
    return done;
}

bool Jp2Box::SeekContent(uint64_t offset)
{
    // The offset is checked against the whole content, not what is left, so seeking back works. An
    // offset equal to contentLength is allowed and leaves nothing to read.
    if (!IsOpen() || parent || contentStart < 0 || (bounded && offset > contentLength))
        return false;
    uint64_t target = (uint64_t)contentStart + offset;
    if (target > (uint64_t)INT_MAX || !stream->Seek((int)target, 0))
        return false;
    // The count is rebuilt from the full length: offset 10 in 100 bytes leaves 90.
    if (bounded)
        remaining = contentLength - offset;
    return true;
}

bool Jp2Box::Close()
{
    if (!IsOpen())
        return true;
    bool whole;
    if (!bounded) {
        type = 0;
        if (!parent) {
            // It ran to the end of the file only if nothing is left.
            unsigned char b;
            whole = !stream || stream->Read(&b, 1) <= 0;
        } else {
            // An unbounded child runs to the end of its parent, so both are closed. The next Open
            // on that parent then gets no bytes and reports that no box is left.
            whole = parent->Close();
        }
    } else if (remaining > 0) {
        // Skipping the rest puts the stream at the next box header, which the walk depends on. It
        // must come before type is cleared, because Skip does nothing on a closed box.
        Skip(remaining);
        whole = false;
    } else {
        whole = true;
    }
    type = 0;
    length = 0;
    remaining = 0;
    bounded = false;
    return whole;
}

// ---------------------------------------------------------------- Jp2SourceState

Jp2SourceState::Jp2SourceState() : header(), stream(nullptr), error("") {}

// Keeps the pointer, not a copy, so text has to outlive this object; the messages passed in here
// are string literals.
bool Jp2SourceState::Fail(const char* text)
{
    error = text && text[0] ? text : "Malformed JP2 file.";
    return false;
}

bool Jp2SourceState::Open(KwSDK::IKwIOStream* input)
{
    stream = input;
    Jp2Box box;
    uint32_t signature = 0;
    if (!box.Open(input, nullptr))
        return Fail(box.GetError());
    // Close reports whether the content was used up, so a signature box with extra bytes is
    // refused as well.
    if (box.GetType() != BOX_SIGNATURE || !box.ReadUInt32(&signature) || signature != JP2_SIGNATURE ||
        !box.Close())
        return Fail("Not a JP2 file: the signature box is missing or wrong.");
    bool compatible = false, haveHeader = false;
    // The two flags enforce the order: a compatible file-type box, then the header box, then the
    // code-stream.
    for (;;) {
        if (!box.Open(input, nullptr))
            return Fail(box.GetError());
        if (!box.IsOpen())
            return Fail("The JP2 file has no code-stream box.");
        uint32_t type = box.GetType();
        if (type == BOX_FILE_TYPE) {
            uint32_t brand = 0, minor = 0, entry = 0;
            if (!box.ReadUInt32(&brand) || !box.ReadUInt32(&minor))
                return Fail("Truncated JP2 file-type box.");
            // Runs until no full entry is left. The main brand is read but not tested; the match
            // has to come from this list.
            while (box.ReadUInt32(&entry))
                if (entry == BRAND_JP2)
                    compatible = true;
            box.Close();
            if (!compatible)
                return Fail("The JP2 file-type box does not list \"jp2 \" as compatible.");
        } else if (type == BOX_HEADER) {
            if (!compatible)
                return Fail("JP2 header box found before a compatible file-type box.");
            if (!ReadHeaderBox(&box))
                return false;
            haveHeader = true;
        } else if (type == BOX_CODESTREAM) {
            if (!haveHeader)
                return Fail("The JP2 file has no header box before its code-stream.");
            // The copy stays open and carries the content's start and length, so Read and
            // SeekContent work on it later. Closing the box would skip past the code-stream.
            codestream = box;
            return true;
        } else {
            box.Close();
        }
    }
}

bool Jp2SourceState::ReadHeaderBox(Jp2Box* jp2h)
{
    // Starting from blank values lets a second header box replace the first instead of adding to
    // it.
    header = Jp2Header();
    header.resolutionX = header.resolutionY = 1;
    Jp2Box sub;
    for (;;) {
        if (!sub.Open(stream, jp2h))
            return Fail(sub.GetError());
        if (!sub.IsOpen())
            break;
        if (!ReadSubBox(&sub))
            return false;
    }
    // Checked after the loop because the sub-boxes may come in different orders; a palette, for
    // one, may stand before its mapping box.
    if (!header.haveImageHeader)
        return Fail("The JP2 header has no image header box.");
    if (!header.haveColour)
        return Fail("No JP2 file colour information available!");
    if (header.bitsPerComponent == BPC_VARIES && !header.haveBitsBox)
        return Fail("The JP2 header has no bits-per-component box.");
    if (header.havePalette && !header.haveMapping)
        return Fail("The JP2 palette box has no component mapping box.");
    // The negated test catches a NaN as well as the 0 that ReadResolution stores for a zero
    // denominator.
    if (!(header.resolutionX > 0))
        header.resolutionX = 1;
    if (!(header.resolutionY > 0))
        header.resolutionY = 1;
    // The loop has used up the data, so this fails when the stream ended before the box's stated
    // length.
    if (!jp2h->Close())
        return Fail("The JP2 header box holds more than its sub-boxes.");
    return true;
}

bool Jp2SourceState::ReadSubBox(Jp2Box* box)
{
    uint32_t type = box->GetType();
    if (type == BOX_IMAGE_HEADER) {
        uint8_t compression = 0, unknown = 0, ipr = 0;
        // A second image header could change the component count after a bits-per-component box
        // was checked against it.
        if (header.haveImageHeader)
            return Fail("The JP2 header has two image header boxes.");
        if (!box->ReadUInt32(&header.height) || !box->ReadUInt32(&header.width) ||
            !box->ReadUInt16(&header.components) || !box->ReadUInt8(&header.bitsPerComponent) ||
            !box->ReadUInt8(&compression) || !box->ReadUInt8(&unknown) || !box->ReadUInt8(&ipr))
            return Fail("Truncated JP2 image header box.");
        if (header.height == 0 || header.width == 0 || header.components == 0)
            return Fail("The JP2 image header box gives an empty image.");
        if (compression != IHDR_COMPRESSION)
            return Fail("The JP2 image header box names an unknown compression type.");
        if (header.bitsPerComponent != BPC_VARIES && !ValidDepth(header.bitsPerComponent))
            return Fail("The JP2 image header box gives an illegal bit depth.");
        header.haveImageHeader = true;
    } else if (type == BOX_BITS) {
        if (!header.haveImageHeader)
            return Fail("JP2 bits-per-component box before the image header box.");
        for (int c = 0; c < header.components; c++) {
            uint8_t bpc = 0;
            if (!box->ReadUInt8(&bpc))
                return Fail("Truncated JP2 bits-per-component box.");
            if (!ValidDepth(bpc))
                return Fail("The JP2 bits-per-component box gives an illegal bit depth.");
        }
        header.haveBitsBox = true;
    } else if (type == BOX_COLOUR) {
        uint8_t method = 0, precedence = 0, approximation = 0;
        uint32_t space = 0;
        // The colour space number is there with method 1; for other methods, what follows is left
        // for Close to skip.
        if (!box->ReadUInt8(&method) || !box->ReadUInt8(&precedence) || !box->ReadUInt8(&approximation) ||
            (method == 1 && !box->ReadUInt32(&space)))
            return Fail("Truncated JP2 colour box (colr).");
        header.haveColour = true;
    } else if (type == BOX_PALETTE) {
        uint16_t entries = 0;
        uint8_t columns = 0;
        if (!box->ReadUInt16(&entries) || !box->ReadUInt8(&columns))
            return Fail("Truncated JP2 palette box.");
        if (entries == 0 || entries > 1024 || columns == 0)
            return Fail("The JP2 palette box has an illegal size.");
        uint64_t entryBytes = 0;
        for (int c = 0; c < columns; c++) {
            uint8_t depth = 0;
            if (!box->ReadUInt8(&depth))
                return Fail("Truncated JP2 palette box.");
            if (!ValidDepth(depth))
                return Fail("The JP2 palette box gives an illegal bit depth.");
            // Samples take whole bytes: a depth byte of 7 means 8 bits in 1 byte, 11 means 12 bits
            // in 2. Three 8-bit columns with 256 entries make 768 bytes.
            entryBytes += ((depth & 0x7F) + 1 + 7) / 8;
        }
        uint64_t bytes = entryBytes * entries;
        if (box->Skip(bytes) != bytes)
            return Fail("Truncated JP2 palette box.");
        header.havePalette = true;
    } else if (type == BOX_MAPPING) {
        unsigned char entry[4];
        int got;
        // The third byte of an entry is its mapping type. A last read of 0 bytes is the proper
        // end; 1 to 3 bytes mean a cut-off entry.
        while ((got = box->Read(entry, 4)) == 4)
            if (entry[2] > 1)
                return Fail("The JP2 component mapping box names an unknown mapping type.");
        if (got > 0)
            return Fail("Truncated JP2 component mapping box.");
        header.haveMapping = true;
    } else if (type == BOX_CHANNELS) {
        uint16_t count = 0, value = 0;
        if (!box->ReadUInt16(&count))
            return Fail("Truncated JP2 channel definition box.");
        // Three 16-bit values per channel, read to prove they are there and then dropped. With
        // count at most 65535 the product fits an int.
        for (int i = 0; i < count * 3; i++)
            if (!box->ReadUInt16(&value))
                return Fail("Truncated JP2 channel definition box.");
    } else if (type == BOX_RESOLUTION) {
        if (!ReadResolution(box))
            return false;
    }
    // The result is ignored, so trailing bytes are tolerated, and unknown sub-boxes are passed
    // over here too. What matters is that the parent stands at the next sub-box.
    box->Close();
    return true;
}

bool Jp2SourceState::ReadResolution(Jp2Box* res)
{
    Jp2Box sub;
    for (;;) {
        if (!sub.Open(stream, res))
            return Fail(sub.GetError());
        if (!sub.IsOpen())
            return true;
        // Both box types write the same two fields, so the later one in the file wins. Vertical
        // values come before horizontal ones.
        if (sub.GetType() == BOX_CAPTURE_RES || sub.GetType() == BOX_DISPLAY_RES) {
            uint16_t vn = 0, vd = 0, hn = 0, hd = 0;
            uint8_t ve = 0, he = 0;
            if (!sub.ReadUInt16(&vn) || !sub.ReadUInt16(&vd) || !sub.ReadUInt16(&hn) ||
                !sub.ReadUInt16(&hd) || !sub.ReadUInt8(&ve) || !sub.ReadUInt8(&he))
                return Fail("Truncated JP2 resolution box.");
            // The exponents are signed bytes; a zero denominator gives no value.
            header.resolutionY = vd ? (double)vn / vd * std::pow(10.0, (int8_t)ve) : 0;
            // 15 / 2 with an exponent of 3 gives 7.5 * 1000 = 7500; an exponent byte of 0xFE is -2
            // and divides by 100.
            header.resolutionX = hd ? (double)hn / hd * std::pow(10.0, (int8_t)he) : 0;
        }
        sub.Close();
    }
}

// ---------------------------------------------------------------- sources

JP2StreamSource::JP2StreamSource() : state(nullptr), error("") {}

JP2StreamSource::~JP2StreamSource()
{
    Close();
}

bool JP2StreamSource::Open(KwSDK::IKwIOStream* input)
{
    Close();
    error = "";
    // A null stream fails with an empty error text.
    if (!input)
        return false;
    state = new (std::nothrow) Jp2SourceState;
    if (!state) {
        error = "Out of memory";
        return false;
    }
    if (!state->Open(input)) {
        // Copied before the state is deleted; the pointer remains valid because it refers to a
        // string literal.
        error = state->error;
        delete state;
        state = nullptr;
        return false;
    }
    // Taken on success alone, to pair with the Release in Close, which runs when there is a state.
    input->AddRef();
    return true;
}

bool JP2StreamSource::Close()
{
    if (state) {
        // Closing the box may still read or seek on the stream, so it has to come before the
        // reference is given up.
        state->codestream.Close();
        state->stream->Release();
        delete state;
        state = nullptr;
    }
    return true;
}

int JP2StreamSource::Read(unsigned char* buffer, int n)
{
    int got = state ? state->codestream.Read(buffer, n) : 0;
    return got > 0 ? got : 0;
}

uint64_t JP2StreamSource::Length()
{
    if (!state)
        return 0;
    // Counts from the read position, so the full length comes back before the first read or after
    // Seek(0).
    if (state->codestream.IsBounded())
        return state->codestream.GetRemaining();
    return (uint64_t)KwSDK::KwStreamRemaining(state->stream);
}

bool JP2StreamSource::Seek(uint64_t position)
{
    return state && state->codestream.SeekContent(position);
}

const char* JP2StreamSource::GetError() const
{
    return error;
}

JPCStreamSource::JPCStreamSource(KwSDK::IKwIOStream* input) : stream(input), base(0)
{
    if (stream) {
        stream->AddRef();
        // The code-stream need not begin at the start of the stream; Seek counts its positions
        // from here.
        base = stream->Tell();
    }
}

JPCStreamSource::~JPCStreamSource()
{
    if (stream)
        stream->Release();
}

bool JPCStreamSource::Close()
{
    // The stream reference is held until the destructor, so reads still work after Close.
    return true;
}

int JPCStreamSource::Read(unsigned char* buffer, int n)
{
    int got = stream ? stream->Read(buffer, n) : 0;
    return got > 0 ? got : 0;
}

uint64_t JPCStreamSource::Length()
{
    return (uint64_t)KwSDK::KwStreamRemaining(stream);
}

bool JPCStreamSource::Seek(uint64_t position)
{
    // With base 100, position 20 goes to 120. A negative base rules seeking out.
    uint64_t target = (uint64_t)base + position;
    return stream && base >= 0 && target <= (uint64_t)INT_MAX && stream->Seek((int)target, 0);
}
