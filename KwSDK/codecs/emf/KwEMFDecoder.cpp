/*
 * Renders an enhanced metafile onto an RGB canvas and hands out the resulting picture. Opening a
 * stream parses the header, which fixes the canvas size and leaves the stream at the first record
 * behind it; drawing waits until a picture is requested, and the result is kept for later
 * requests. Playback walks the records in order: some change state (colours, object slots, current
 * position), others draw through the canvas's graphics object, which is held for the length of one
 * playback. Straight segments inside a path bracket are gathered into one figure and drawn as a
 * single polyline when it is closed, moved away from or ended.
 */
#include "codecs/emf/KwEMFDecoder.h"

#include "codecs/KwByteReader.h"

#include <string.h>

#include <new>

namespace KwSDK {

namespace {

// Record types acted on during playback; a type not listed here is stepped over by its size. The
// values matter beyond the switch: the point-list methods take a type of EMF_POLYBEZIER16 (85) or
// above to mean 16-bit coordinates.
enum EmfRecordType {
    EMF_POLYBEZIER = 2,
    EMF_POLYGON = 3,
    EMF_POLYLINE = 4,
    EMF_POLYBEZIERTO = 5,
    EMF_POLYLINETO = 6,
    EMF_POLYPOLYLINE = 7,
    EMF_POLYPOLYGON = 8,
    EMF_SETWINDOWEXTEX = 9,
    EMF_SETWINDOWORGEX = 10,
    EMF_SETVIEWPORTEXTEX = 11,
    EMF_SETVIEWPORTORGEX = 12,
    EMF_EOF = 14,
    EMF_SETPIXELV = 15,
    EMF_SETBKMODE = 18,
    EMF_SETPOLYFILLMODE = 19,
    EMF_SETTEXTCOLOR = 24,
    EMF_SETBKCOLOR = 25,
    EMF_MOVETOEX = 27,
    EMF_SELECTOBJECT = 37,
    EMF_CREATEPEN = 38,
    EMF_CREATEBRUSHINDIRECT = 39,
    EMF_DELETEOBJECT = 40,
    EMF_ELLIPSE = 42,
    EMF_RECTANGLE = 43,
    EMF_ROUNDRECT = 44,
    EMF_ARC = 45,
    EMF_PIE = 47,
    EMF_CREATEPALETTE = 49,
    EMF_LINETO = 54,
    EMF_ARCTO = 55,
    EMF_BEGINPATH = 59,
    EMF_ENDPATH = 60,
    EMF_FILLPATH = 62,
    EMF_STROKEANDFILLPATH = 63,
    EMF_STROKEPATH = 64,
    EMF_CLOSEFIGURE = 61,
    EMF_BITBLT = 76,
    EMF_STRETCHBLT = 77,
    EMF_STRETCHDIBITS = 81,
    EMF_EXTTEXTOUTA = 83,
    EMF_EXTTEXTOUTW = 84,
    EMF_POLYBEZIER16 = 85,
    EMF_POLYGON16 = 86,
    EMF_POLYLINE16 = 87,
    EMF_POLYBEZIERTO16 = 88,
    EMF_POLYLINETO16 = 89,
    EMF_POLYPOLYLINE16 = 90,
    EMF_POLYPOLYGON16 = 91,
    EMF_CREATEMONOBRUSH = 93,
    EMF_CREATEDIBPATTERNBRUSHPT = 94,
    EMF_EXTCREATEPEN = 95,
    EMF_POLYTEXTOUTA = 96,
    EMF_POLYTEXTOUTW = 97
};

// Object kinds of this player's create records beyond pens and brushes.
const uint16_t EMF_OBJECT_DIB_PATTERN_BRUSH = 4;
const uint16_t EMF_OBJECT_MONO_BRUSH = 5;
const uint16_t EMF_OBJECT_PALETTE = 6;

// Header record: type, size and the fields up to the millimetre size.
const int HEADER_BYTES = 88;
// Header record sizes from which the optional blocks are present: 88 + 12 = 100 bytes with the
// pixel format and OpenGL fields, 100 + 8 = 108 with the micrometre size.
const uint32_t FIRST_EXTENSION_END = 100;
const uint32_t SECOND_EXTENSION_END = 108;

// A handle index with this bit names one of the platform's stock objects.
const uint32_t STOCK_OBJECT = 0x80000000u;

// Does no length check of its own; callers first make sure with Has that the four bytes at offset
// belong to the record.
KwColor ColourRef(const MetafileFields& f, uint32_t offset)
{
    KwColor colour;
    colour.SetColorRef(f.U32(offset));
    return colour;
}

// Leaves the target's alpha as it was, so a caller that wants the source's alpha as well must set
// it separately, as PlayText does.
void SetRGB(KwColor* target, const KwColor& source)
{
    target->SetRed(source.GetRed());
    target->SetGreen(source.GetGreen());
    target->SetBlue(source.GetBlue());
}

} // namespace

KwEMFDecoder::KwEMFDecoder()
    : hasFirstExtension(0), hasSecondExtension(0), currentX(0), currentY(0),
      graphics(nullptr), inPath(false)
{
    memset(&header, 0, sizeof header);
    AppendTypeName("KwEMFDecoder");
}

KwEMFDecoder::~KwEMFDecoder() {}

// Returns 1 once the header is accepted and the stream stands at the first record. headerParsed is
// cleared first, so a failed open leaves nothing that CreateImage would start to play. A null
// input drops the old stream and returns 0.
int KwEMFDecoder::OpenStream(IKwIOStream* input)
{
    headerParsed = 0;
    ClearError();
    // The new stream is referenced before the old one is let go, so reopening the stream already
    // held cannot lose its last reference in between.
    if (input)
        input->AddRef();
    ReleaseStream();
    stream = input;
    if (!stream)
        return 0;
    return ParseHeader();
}

// Reads the fixed 88 bytes from the current position, but later seeks count from the stream's
// beginning, so the metafile has to start at position 0. headerParsed becomes 1 as the last step,
// after every check has passed.
int KwEMFDecoder::ParseHeader()
{
    ReleaseImage();
    ClearError();
    ResetPlayState();
    if (!stream)
        return 0;
    // Position plus remaining bytes gives the end of the stream, the limit against which the
    // absolute offsets below are checked.
    const int64_t fileBytes = static_cast<int64_t>(stream->Tell()) + KwStreamRemaining(stream);

    uint8_t fields[HEADER_BYTES];
    if (stream->Read(fields, HEADER_BYTES) != HEADER_BYTES)
        return Fail("EMF file too short for its header record");
    const MetafileFields head(fields, HEADER_BYTES);
    const uint32_t recordSize = head.U32(4);
    // Two rectangles of four 32-bit values, at bytes 8 to 23 and 24 to 39. Elements 0 and 2 of the
    // bounds are the horizontal edges, 1 and 3 the vertical ones.
    for (int i = 0; i < 4; ++i) {
        header.bounds[i] = head.S32(8 + 4 * i);
        header.frame[i] = head.S32(24 + 4 * i);
    }
    header.signature = head.U32(40);
    header.version = head.U32(44);
    header.fileSize = head.U32(48);
    header.recordCount = head.U32(52);
    header.handleCount = head.U16(56);
    header.reserved = head.U16(58);
    header.descriptionLength = head.U32(60);
    header.descriptionOffset = head.U32(64);
    header.paletteEntries = head.U32(68);
    header.devicePixels[0] = head.S32(72);
    header.devicePixels[1] = head.S32(76);
    header.deviceMillimetres[0] = head.S32(80);
    header.deviceMillimetres[1] = head.S32(84);

    hasFirstExtension = hasSecondExtension = 0;
    // The optional blocks are read straight on from byte 88 without a seek, so the 12-byte block
    // must be consumed before the 8-byte one.
    if (recordSize >= FIRST_EXTENSION_END) {
        uint8_t extension[12];
        if (stream->Read(extension, sizeof extension) != sizeof extension)
            return Fail("EMF file too short for its header record");
        header.pixelFormatSize = KwLittle32(extension);
        header.pixelFormatOffset = KwLittle32(extension + 4);
        header.openGL = KwLittle32(extension + 8);
        hasFirstExtension = 1;
    }
    if (recordSize >= SECOND_EXTENSION_END) {
        uint8_t extension[8];
        if (stream->Read(extension, sizeof extension) != sizeof extension)
            return Fail("EMF file too short for its header record");
        header.micrometres[0] = static_cast<int32_t>(KwLittle32(extension));
        header.micrometres[1] = static_cast<int32_t>(KwLittle32(extension + 4));
        hasSecondExtension = 1;
    }
    // The header record must lie inside the file; playback starts behind it.
    if (recordSize < HEADER_BYTES || recordSize > fileBytes)
        return Fail("EMF header record size does not fit the file");

    description = "";
    const uint32_t length = header.descriptionLength;
    if (length != 0) {
        // The length counts 16-bit characters and is doubled in 64 bits: 0x80000000 characters
        // become 4294967296 bytes here, where 32-bit arithmetic would wrap to 0 and pass the range
        // check.
        if (!KwRangeInside(header.descriptionOffset, 2ll * length, fileBytes)
            || !stream->Seek(static_cast<int>(header.descriptionOffset), 0))
            return Fail("EMF description lies outside the file");
        uint8_t* bytes = new (std::nothrow) uint8_t[2ull * length];
        wchar_t* text = new (std::nothrow) wchar_t[length + 1ull];
        const int n = static_cast<int>(2 * length);
        // Both allocations and the read are folded into one flag so that the two delete[] below
        // run on success and failure alike; delete[] accepts null.
        const bool read = bytes && text && stream->Read(bytes, n) == n;
        if (read) {
            for (uint32_t i = 0; i < length; ++i)
                text[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
            text[length] = 0;
            description.AssignWide(text);
        }
        delete[] bytes;
        delete[] text;
        if (!read)
            return Fail("EMF description cannot be read");
    }
    // Reading the description has moved the stream, and a header longer than the fields read here
    // leaves bytes unread. Going to recordSize puts Play at a record boundary in both cases.
    if (!stream->Seek(static_cast<int>(recordSize), 0))
        return Fail("EMF input cannot seek to its first record");

    // Subtracted in 64 bits because the edges may be any 32-bit values: -2000000000 and 2000000000
    // differ by 4000000000, which an int cannot hold. AcceptCanvas sees the true difference before
    // it is narrowed.
    const int64_t w = static_cast<int64_t>(header.bounds[2]) - header.bounds[0];
    const int64_t h = static_cast<int64_t>(header.bounds[3]) - header.bounds[1];
    if (!AcceptCanvas(w, h))
        return 0;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    headerParsed = 1;
    return 1;
}

// Runs when a header is parsed. Play resets just the current position, the path flag and the
// figure for itself, so the rest of the drawing state starts from what is set here.
void KwEMFDecoder::ResetPlayState()
{
    ResetDrawingState();
    currentX = currentY = 0;
}

// Returns the picture with one reference for the caller, while the decoder keeps its own in image.
// The first call plays the records; later calls return the same picture until ReleaseImage drops
// it.
KwImage* KwEMFDecoder::CreateImage()
{
    if (image) {
        image->AddRef();
        return image;
    }
    if (!headerParsed)
        return nullptr;
    KwBuffer* canvas = NewCanvas();
    if (!canvas) {
        Fail("Out of memory");
        return nullptr;
    }
    try {
        // The image must be in place before Play, which draws into it. This AddRef is the
        // decoder's reference; the one after playback is the caller's.
        image = new KwImage(IMAGE_TYPE_RGB24, canvas, 0, 0, width, height, 0);
        image->AddRef();
    } catch (const std::bad_alloc&) {
        image = nullptr;
    }
    // Gives up the reference from NewCanvas whether or not the image was built; if it was not, no
    // one else needs the canvas.
    canvas->Release();
    if (!image) {
        Fail("Out of memory");
        return nullptr;
    }
    // A refused playback discards the image, otherwise the blank canvas would be returned as the
    // finished picture by the next call.
    if (!Play(header.fileSize, header.recordCount, header.handleCount)) {
        ReleaseImage();
        return nullptr;
    }
    image->AddRef();
    return image;
}

// The header's file size and record count are ignored: playback ends at the EOF record or where
// the data stops making sense. A truncated or malformed record ends the loop but still yields 1,
// so what was drawn up to there becomes the picture. 0 means playback could not begin.
int KwEMFDecoder::Play(uint32_t, uint32_t, uint16_t handleCount)
{
    if (!headerParsed || !image || !stream)
        return 0;
    graphics = image->GetGraphics();
    if (!graphics)
        return 0;
    // The slot table takes its size from the header's handle count. On failure graphics is
    // released and nulled so that no stale pointer stays in the member.
    if (!objects.Reset(handleCount)) {
        graphics->Release();
        graphics = nullptr;
        return 0;
    }
    currentX = currentY = 0;
    inPath = false;
    figure.clear();
    KwStreamWindow records(stream, KwStreamRemaining(stream));
    for (;;) {
        const uint8_t* frame = records.Peek(8);
        if (!frame)
            break;
        const uint32_t type = KwLittle32(frame);
        const uint32_t size = KwLittle32(frame + 4);
        // A record is at least its own 8 bytes of type and size; a size of 0 would otherwise never
        // advance the loop. Peek has not consumed those 8 bytes, so they count in Remaining: a
        // size of 20 with 16 bytes left ends playback.
        if (size < 8 || size > static_cast<uint32_t>(records.Remaining()))
            break;
        // The record whole, its type and size included, so that field
        // offsets count from its start.
        const uint8_t* record = records.Take(static_cast<int>(size));
        if (!record)
            break;
        try {
            PlayRecord(type, MetafileFields(record, size));
        } catch (const std::bad_alloc&) {
            // The rest of this record is skipped.
        }
        if (type == EMF_EOF)
            break;
    }
    // A figure still being gathered when the records end is dropped, not drawn. The objects and
    // the graphics reference are given up here, so neither carries over into another playback.
    figure.clear();
    objects.Reset(0);
    graphics->Release();
    graphics = nullptr;
    return 1;
}

// Offsets count from the record's start, so the first field is at byte 8. Fixed-layout cases check
// with Has that their fields are present; a record too short for them is ignored and playback goes
// on with the next.
void KwEMFDecoder::PlayRecord(uint32_t type, const MetafileFields& f)
{
    switch (type) {
    case EMF_POLYBEZIER:
    case EMF_POLYGON:
    case EMF_POLYLINE:
    case EMF_POLYBEZIERTO:
    case EMF_POLYLINETO:
    case EMF_POLYBEZIER16:
    case EMF_POLYGON16:
    case EMF_POLYLINE16:
    case EMF_POLYBEZIERTO16:
    case EMF_POLYLINETO16:
        PlayPoints(type, f);
        break;
    case EMF_POLYPOLYLINE:
    case EMF_POLYPOLYGON:
    case EMF_POLYPOLYLINE16:
    case EMF_POLYPOLYGON16:
        PlayPolyPoints(type, f);
        break;
    // ReadPoints passes this extent, with the canvas size, to MetafileFitPoints for polygons and
    // polylines. Lines, boxes, arcs, text and bitmaps are drawn with the coordinates as stored.
    case EMF_SETWINDOWEXTEX:
        if (f.Has(8, 8))
            windowExtent.Set(f.S32(8), f.S32(12));
        break;
    case EMF_SETWINDOWORGEX:
        if (f.Has(8, 8))
            windowOrigin.Set(f.S32(8), f.S32(12));
        break;
    case EMF_SETVIEWPORTEXTEX:
        if (f.Has(8, 8))
            viewportExtent.Set(f.S32(8), f.S32(12));
        break;
    case EMF_SETVIEWPORTORGEX:
        if (f.Has(8, 8))
            viewportOrigin.Set(f.S32(8), f.S32(12));
        break;
    case EMF_SETPIXELV:
        if (f.Has(8, 12))
            graphics->SetPixel(f.S32(8), f.S32(12), ColourRef(f, 16));
        break;
    // Mode 2 (opaque) switches transparency off; any other value switches it on.
    case EMF_SETBKMODE:
        if (f.Has(8, 4))
            graphics->SetTransparent(f.U32(8) == 2 ? 0 : 1);
        break;
    case EMF_SETPOLYFILLMODE:
        // 1 selects alternate filling and 2 winding; another value keeps the mode in force. The
        // setting is read when a polygon is filled, so it affects later records, not earlier ones.
        if (f.Has(8, 4)) {
            if (f.U32(8) == 1)
                polygonAlternate = 1;
            else if (f.U32(8) == 2)
                polygonAlternate = 0;
        }
        break;
    case EMF_SETTEXTCOLOR:
        if (f.Has(8, 4))
            SetRGB(&textColour, ColourRef(f, 8));
        break;
    case EMF_SETBKCOLOR:
        if (f.Has(8, 4)) {
            // This is the drawing interface's live colour object, not a copy: changing it takes
            // effect at once, and the reference obtained with it has to be released.
            KwColor* background = graphics->GetBackgroundColor();
            if (background) {
                SetRGB(background, ColourRef(f, 8));
                background->Release();
            }
        }
        break;
    case EMF_MOVETOEX:
        if (f.Has(8, 8)) {
            // The gathered figure belongs to the old position, so it is drawn and emptied before
            // the move; the next segment then begins a new figure at the new position.
            FlushFigure();
            currentX = f.S32(8);
            currentY = f.S32(12);
        }
        break;
    case EMF_LINETO:
        if (f.Has(8, 8)) {
            const int32_t x = f.S32(8), y = f.S32(12);
            // Inside a path the segment joins the figure, outside it is drawn at once. The current
            // position moves even when the range check refuses the line, so the following segment
            // still starts where the file expects.
            if (inPath) {
                const KwPoint to(x, y);
                ExtendFigure(&to, 1);
            } else if (MetafileCoordinatesInRange({currentX, currentY, x, y})) {
                graphics->DrawLine(currentX, currentY, x, y, 1);
            }
            currentX = x;
            currentY = y;
        }
        break;
    case EMF_SELECTOBJECT:
        if (f.Has(8, 4))
            SelectObject(f.U32(8));
        break;
    case EMF_DELETEOBJECT:
        if (f.Has(8, 4))
            objects.Free(f.U32(8));
        break;
    case EMF_CREATEPEN:
        // The length runs from the slot number at byte 8 to the end of the colour: 8 + 20 = 28 for
        // this pen, 8 + 36 = 44 for the extended pen and 8 + 12 = 20 for the brush. Of these
        // objects just the slot, kind and colour are kept.
        if (f.Has(8, 20)) {
            const KwColor colour = ColourRef(f, 24);
            CreateObject(GDI_OBJECT_PEN, f, &colour);
        }
        break;
    case EMF_EXTCREATEPEN:
        if (f.Has(8, 36)) {
            const KwColor colour = ColourRef(f, 40);
            CreateObject(GDI_OBJECT_PEN, f, &colour);
        }
        break;
    case EMF_CREATEBRUSHINDIRECT:
        if (f.Has(8, 12)) {
            const KwColor colour = ColourRef(f, 16);
            CreateObject(GDI_OBJECT_BRUSH, f, &colour);
        }
        break;
    case EMF_CREATEPALETTE:
        // Without a colour the entry records merely that the slot is taken and by which kind; the
        // palette or pattern data in the record is not read.
        CreateObject(EMF_OBJECT_PALETTE, f, nullptr);
        break;
    case EMF_CREATEMONOBRUSH:
        CreateObject(EMF_OBJECT_MONO_BRUSH, f, nullptr);
        break;
    case EMF_CREATEDIBPATTERNBRUSHPT:
        CreateObject(EMF_OBJECT_DIB_PATTERN_BRUSH, f, nullptr);
        break;
    case EMF_ELLIPSE:
    case EMF_RECTANGLE:
    case EMF_ROUNDRECT:
        // The box takes 16 bytes, and a rounded rectangle adds 8 for its corner size. The range
        // check precedes the subtractions, so widths and heights are computed from accepted edges
        // only.
        if (f.Has(8, type == EMF_ROUNDRECT ? 24 : 16)) {
            const int left = f.S32(8), top = f.S32(12), right = f.S32(16), bottom = f.S32(20);
            const int cornerW = type == EMF_ROUNDRECT ? f.S32(24) : 0;
            const int cornerH = type == EMF_ROUNDRECT ? f.S32(28) : 0;
            if (!MetafileCoordinatesInRange({left, top, right, bottom, cornerW, cornerH}))
                break;
            if (type == EMF_ELLIPSE)
                graphics->FillOval(left, top, right - left, bottom - top);
            else if (type == EMF_RECTANGLE)
                graphics->FillRect(left, top, right - left, bottom - top);
            else
                graphics->DrawRoundRect(left, top, right - left, bottom - top, cornerW, cornerH);
        }
        break;
    case EMF_ARC:
    case EMF_PIE:
    case EMF_ARCTO:
        if (f.Has(8, 32)) {
            const int left = f.S32(8), top = f.S32(12), right = f.S32(16), bottom = f.S32(20);
            if (!MetafileCoordinatesInRange({left, top, right, bottom, f.S32(24), f.S32(28),
                                             f.S32(32), f.S32(36)}))
                break;
            const int w = right - left, h = bottom - top;
            if (type == EMF_PIE) {
                graphics->FillPie(left, top, w, h, f.S32(24), f.S32(28), f.S32(32), f.S32(36));
            } else {
                graphics->DrawArc(left, top, w, h, f.S32(24), f.S32(28), f.S32(32), f.S32(36));
                if (type == EMF_ARCTO) {
                    currentX = left;
                    currentY = top;
                }
            }
        }
        break;
    case EMF_BEGINPATH:
        figure.clear();
        graphics->BeginPath();
        inPath = true;
        break;
    case EMF_CLOSEFIGURE:
        // Closing appends the start point: A, B, C becomes A, B, C, A. The current position
        // returns to A, where the next segment begins. A figure of fewer than two points has
        // nothing to close.
        if (inPath && figure.size() > 1) {
            const KwPoint start = figure.front();
            figure.push_back(start);
            currentX = start.GetX();
            currentY = start.GetY();
        }
        FlushFigure();
        break;
    case EMF_ENDPATH:
        // Must come before EndPath, so that the gathered polyline is drawn while the path is still
        // open and becomes part of it.
        FlushFigure();
        graphics->EndPath();
        inPath = false;
        break;
    case EMF_FILLPATH:
        graphics->FillPath();
        break;
    case EMF_STROKEANDFILLPATH:
        graphics->StrokeAndFillPath();
        break;
    case EMF_STROKEPATH:
        graphics->StrokePath();
        break;
    case EMF_BITBLT:
    case EMF_STRETCHBLT:
    case EMF_STRETCHDIBITS:
        PlayBitmap(f, type);
        break;
    case EMF_EXTTEXTOUTA:
    case EMF_EXTTEXTOUTW:
        // The text entry follows the record's type and size (8 bytes), bounds (16), graphics mode
        // (4) and two scales (8), hence byte 36.
        PlayText(f, 36, type == EMF_EXTTEXTOUTW);
        break;
    case EMF_POLYTEXTOUTA:
    case EMF_POLYTEXTOUTW:
        PlayPolyText(f, type == EMF_POLYTEXTOUTW);
        break;
    default:
        break;
    }
}

// Ownership of the new entry passes to the slot table. If the allocation throws, Play catches it
// and the record is skipped.
void KwEMFDecoder::CreateObject(uint16_t kind, const MetafileFields& f, const KwColor* colour)
{
    // The record names its handle slot, as the platform's player uses it;
    // select and delete records then name the same slot.
    if (!f.Has(8, 4))
        return;
    GdiObjectEntry* entry = new GdiObjectEntry(kind);
    if (colour)
        entry->colour = *colour;
    objects.Put(f.U32(8), entry);
}

// Stock objects need no slot. Index 0x80000002 is stock 2 and sets the fill colour to grey 128;
// 0x80000007 is stock 7 and sets the foreground to black. Other stock numbers change nothing. Any
// index without the top bit is looked up in the table, and an empty slot leaves the drawing
// colours alone.
void KwEMFDecoder::SelectObject(uint32_t index)
{
    if (index & STOCK_OBJECT) {
        // WHITE_BRUSH to BLACK_BRUSH, then WHITE_PEN and BLACK_PEN; the null
        // brush and pen cannot be given to the drawing interface.
        static const uint8_t brushGrey[5] = {255, 192, 128, 64, 0};
        const uint32_t stock = index & ~STOCK_OBJECT;
        KwColor* live = nullptr;
        uint8_t grey = 0;
        if (stock <= 4) {
            live = graphics->GetFillColor();
            grey = brushGrey[stock];
        } else if (stock == 6 || stock == 7) {
            live = graphics->GetForegroundColor();
            grey = stock == 6 ? 255 : 0;
        }
        if (live) {
            live->SetRed(grey);
            live->SetGreen(grey);
            live->SetBlue(grey);
            live->Release();
        }
        return;
    }
    const GdiObjectEntry* entry = objects.At(index);
    if (entry)
        entry->SelectInto(graphics);
}

// Returns an array the caller must delete[], or null when memory runs out or the coordinates are
// refused. The caller has already checked that n points lie in the record. A point takes 4 bytes
// when small, else 8: from offset 28, point 2 has its x at 36 or at 44.
KwPoint* KwEMFDecoder::ReadPoints(const MetafileFields& f, uint32_t offset, uint32_t n, bool small,
                                  bool rescale)
{
    KwPoint* points = new (std::nothrow) KwPoint[n > 0 ? n : 1];
    if (!points)
        return nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        const int x = small ? f.S16(offset + 4 * i) : f.S32(offset + 8 * i);
        const int y = small ? f.S16(offset + 4 * i + 2) : f.S32(offset + 8 * i + 4);
        points[i].Set(x, y);
    }
    const int count = static_cast<int>(n);
    // With rescale the points are fitted to the canvas using the window extent and may change;
    // without it they are checked and left as stored.
    if (rescale ? !MetafileFitPoints(points, count, width, height, windowExtent)
                : !MetafilePointsInRange(points, count)) {
        delete[] points;
        return nullptr;
    }
    return points;
}

// The record holds its bounds at byte 8, the point count at 24 and the points from 28 on. A list
// that does not fit the record, or that ReadPoints refuses, draws nothing and leaves the current
// position unchanged.
void KwEMFDecoder::PlayPoints(uint32_t type, const MetafileFields& f)
{
    if (!f.Has(24, 4))
        return;
    const bool small = type >= EMF_POLYBEZIER16;
    const uint32_t n = f.U32(24);
    // The byte count is formed in 64 bits: 0x40000000 small points need 4294967296 bytes, which
    // would wrap to 0 in 32 bits and seem to fit.
    if (!f.Has(28, static_cast<uint64_t>(n) * (small ? 4 : 8)) || n > 0x7FFFFFFF)
        return;
    const bool bezier = type == EMF_POLYBEZIER || type == EMF_POLYBEZIERTO
                        || type == EMF_POLYBEZIER16 || type == EMF_POLYBEZIERTO16;
    const bool movesTo = type == EMF_POLYBEZIERTO || type == EMF_POLYLINETO
                         || type == EMF_POLYBEZIERTO16 || type == EMF_POLYLINETO16;
    // The "to" records move the current position to their last point; with no points, points[n -
    // 1] below would lie outside the array.
    if (movesTo && n == 0)
        return;
    // Curves are range-checked but not rescaled; polygons and polylines are fitted to the canvas.
    KwPoint* points = ReadPoints(f, 28, n, small, !bezier);
    if (!points)
        return;
    const int count = static_cast<int>(n);
    if (inPath && movesTo && !bezier)
        ExtendFigure(points, n);
    else if (bezier)
        graphics->DrawBezier(points, count);
    else if (type == EMF_POLYGON || type == EMF_POLYGON16)
        graphics->FillPolygon(points, count, polygonAlternate);
    else
        graphics->DrawPolyline(points, count);
    if (movesTo) {
        // Taken from the array after ReadPoints, so for polylines the position carries any fitting
        // applied to the points.
        currentX = points[n - 1].GetX();
        currentY = points[n - 1].GetY();
    }
    delete[] points;
}

// An empty figure is first seeded with the current position, so callers must update that position
// after this call, not before. From (10,10), lines to (20,10) and (20,20) gather three points,
// which FlushFigure draws as one joined polyline.
void KwEMFDecoder::ExtendFigure(const KwPoint* points, uint32_t n)
{
    if (figure.empty())
        figure.push_back(KwPoint(currentX, currentY));
    figure.insert(figure.end(), points, points + n);
}

// Leaves the figure empty in every case, even when it is too short or out of range and nothing is
// drawn. Outside a path the figure is empty, so the call has no effect.
void KwEMFDecoder::FlushFigure()
{
    if (figure.size() > 1 && MetafilePointsInRange(figure.data(), static_cast<int>(figure.size())))
        graphics->DrawPolyline(figure.data(), static_cast<int>(figure.size()));
    figure.clear();
}

// Byte 24 holds the number of lists, the point counts start at 32, and the points of all lists
// follow them back to back. With two lists the points begin at 32 + 8 = 40; if the first has five
// small points, the second begins at 60. The first list that does not fit or is refused ends the
// record, while lists before it stay drawn.
void KwEMFDecoder::PlayPolyPoints(uint32_t type, const MetafileFields& f)
{
    if (!f.Has(24, 8))
        return;
    const bool small = type >= EMF_POLYBEZIER16;
    const bool filled = type == EMF_POLYPOLYGON || type == EMF_POLYPOLYGON16;
    const uint32_t lists = f.U32(24);
    if (!f.Has(32, 4ull * lists))
        return;
    uint64_t offset = 32ull + 4ull * lists;
    for (uint32_t i = 0; i < lists; ++i) {
        const uint32_t n = f.U32(32 + 4 * i);
        if (!f.Has(offset, static_cast<uint64_t>(n) * (small ? 4 : 8)))
            return;
        KwPoint* points = ReadPoints(f, static_cast<uint32_t>(offset), n, small, true);
        if (!points)
            return;
        if (filled)
            graphics->FillPolygon(points, static_cast<int>(n), polygonAlternate);
        else
            graphics->DrawPolyline(points, static_cast<int>(n));
        delete[] points;
        offset += static_cast<uint64_t>(n) * (small ? 4 : 8);
    }
}

// One text entry: reference x, y, character count and text offset (from the
// record's start) at entry, entry + 4, + 8 and + 12.
void KwEMFDecoder::PlayText(const MetafileFields& f, uint32_t entry, bool wide)
{
    if (!f.Has(entry, 16))
        return;
    const int x = f.S32(entry), y = f.S32(entry + 4);
    const uint32_t n = f.U32(entry + 8), at = f.U32(entry + 12);
    // The count is in characters, so wide text needs twice as many bytes. The offset is checked on
    // its own because the characters may lie anywhere in the record.
    if (!f.Has(at, static_cast<uint64_t>(n) * (wide ? 2 : 1)))
        return;
    KwString text;
    if (wide) {
        wchar_t* chars = new wchar_t[n + 1ull];
        for (uint32_t i = 0; i < n; ++i)
            chars[i] = static_cast<wchar_t>(f.U16(at + 2 * i));
        // AssignWide is given no length, so the text needs a terminator; the record's characters
        // need not end with one. The narrow branch passes its length instead.
        chars[n] = 0;
        text.AssignWide(chars);
        delete[] chars;
    } else {
        text.Assign(reinterpret_cast<const char*>(f.At(at)), static_cast<int>(n));
    }
    KwColor* foreground = graphics->GetForegroundColor();
    if (!foreground)
        return;
    // Strings are drawn in the foreground colour, which pens also set. The text colour is
    // therefore lent to it for one call and the pen's colour put back, with alpha saved separately
    // because a colour reference carries just red, green and blue.
    const uint32_t saved = foreground->GetColorRef();
    const uint8_t savedAlpha = foreground->GetAlpha();
    SetRGB(foreground, textColour);
    foreground->SetAlpha(textColour.GetAlpha());
    graphics->DrawString(text, x, y);
    foreground->SetColorRef(saved);
    foreground->SetAlpha(savedAlpha);
    foreground->Release();
}

// The string count is at byte 36 and 40-byte entries follow from 40, so entry 2 starts at 120.
// PlayText reads the first 16 bytes of an entry. An excessive count does no more than run to the
// record's end, where the Has check stops the loop.
void KwEMFDecoder::PlayPolyText(const MetafileFields& f, bool wide)
{
    const uint32_t ENTRY_BYTES = 40;
    if (!f.Has(36, 4))
        return;
    const uint32_t strings = f.U32(36);
    for (uint32_t i = 0; i < strings; ++i) {
        const uint64_t entry = 40ull + static_cast<uint64_t>(i) * ENTRY_BYTES;
        if (!f.Has(entry, ENTRY_BYTES))
            return;
        PlayText(f, static_cast<uint32_t>(entry), wide);
    }
}

// Bitmap header and pixel bits are found through separate offset and size pairs, both counted from
// the record's start. A bitmap that cannot be parsed or built is skipped without ending playback.
void KwEMFDecoder::PlayBitmap(const MetafileFields& f, uint32_t type)
{
    int dx, dy, dw, dh, sx, sy;
    uint32_t infoAt, infoSize, bitsAt, bitsSize;
    // The two layouts differ in order: this record puts the source position right after the
    // destination position and the destination size last, at byte 72, while block transfers have
    // the destination size at 32 and the source position at 44.
    if (type == EMF_STRETCHDIBITS) {
        if (!f.Has(0, 80))
            return;
        dx = f.S32(24);
        dy = f.S32(28);
        sx = f.S32(32);
        sy = f.S32(36);
        infoAt = f.U32(48);
        infoSize = f.U32(52);
        bitsAt = f.U32(56);
        bitsSize = f.U32(60);
        dw = f.S32(72);
        dh = f.S32(76);
    } else {
        if (!f.Has(0, type == EMF_STRETCHBLT ? 108 : 100))
            return;
        dx = f.S32(24);
        dy = f.S32(28);
        dw = f.S32(32);
        dh = f.S32(36);
        sx = f.S32(44);
        sy = f.S32(48);
        infoAt = f.U32(84);
        infoSize = f.U32(88);
        bitsAt = f.U32(92);
        bitsSize = f.U32(96);
    }
    if (!MetafileCoordinatesInRange({dx, dy, dw, dh}))
        return;
    // A block transfer without a source (a pattern fill) carries no bitmap.
    if (infoSize == 0 || bitsSize == 0 || !f.Has(infoAt, infoSize) || !f.Has(bitsAt, bitsSize))
        return;
    MetafileBitmap bitmap(f.At(infoAt), infoSize, f.At(bitsAt), bitsSize);
    if (!bitmap.Parse())
        return;
    KwImage* picture = bitmap.CreateImage();
    if (!picture)
        return;
    // The whole bitmap is the source; its y counts from the bottom row for
    // rows stored bottom first, and the image runs bottom row first.
    const int rows = bitmap.Rows();
    const int sourceY = bitmap.TopDown() ? -sy : sy;
    graphics->DrawImageRect(picture, sx, sourceY, bitmap.Width(), rows, dx, dy, dw, dh);
    picture->Release();
}

// Fills an existing image object with the rendered picture's buffer, pixel type and size. The
// target must both name KwImage in its type path and cast to it. Returns 1 on success, else 0.
int KwEMFDecoder::GetOutput(KwObject* target)
{
    if (!headerParsed || !target || !KwHasTypeSegment(target, ".KwImage"))
        return 0;
    KwImage* out = dynamic_cast<KwImage*>(target);
    if (!out)
        return 0;
    KwImage* rendered = CreateImage();
    if (!rendered)
        return 0;
    KwBuffer* pixels = rendered->GetBuffer();
    if (pixels) {
        out->SetBuffer(rendered->GetType(), pixels);
        out->SetWidth(rendered->GetWidth());
        out->SetHeight(rendered->GetHeight());
        pixels->Release();
    }
    rendered->Release();
    // The reference has already been given back, so the pointer serves here purely as a flag for
    // whether there were pixels.
    return pixels ? 1 : 0;
}

// Returns the picture's size in bytes, or -1 on failure. A null dest copies nothing, so a caller
// can ask for the size first, allocate that much and call again; the second call reuses the kept
// picture. dest must have room for the whole count.
int KwEMFDecoder::GetOutput(void* dest)
{
    if (!headerParsed)
        return -1;
    KwImage* rendered = CreateImage();
    if (!rendered)
        return -1;
    KwBuffer* pixels = rendered->GetBuffer();
    // The buffer has its own reference from GetBuffer, so it stays valid after the picture's
    // reference is returned.
    rendered->Release();
    if (!pixels)
        return -1;
    const int count = pixels->GetSize();
    if (dest && count > 0 && pixels->GetData(0))
        memcpy(dest, pixels->GetData(0), static_cast<size_t>(count));
    pixels->Release();
    return count;
}

} // namespace KwSDK
