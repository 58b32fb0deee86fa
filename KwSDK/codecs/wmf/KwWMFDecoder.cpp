/*
 * Turns a placeable Windows metafile into a three-byte BGR picture by replaying its drawing
 * records on a canvas sized for 96 dots per inch. Opening reads the two headers and keeps the
 * stream; the records wait until output is first requested, when Play walks them and hands them to
 * PlayRecord. The records share state: the object table, the live colours and font held by
 * graphics, the text colour, the fill mode and the current point. Play uses up the stream and
 * releases it, so later requests are served from the cached image.
 */
#include "codecs/wmf/KwWMFDecoder.h"

#include "codecs/KwByteReader.h"

#include <string.h>

#include <new>

namespace KwSDK {

namespace {

const int PLACEABLE_HEADER_BYTES = 22;
const int METAFILE_HEADER_BYTES = 18;
const uint32_t METAFILE_HEADER_WORDS = METAFILE_HEADER_BYTES / 2;

// Function numbers of the records that are played.
enum WmfFunction {
    WMF_EOF = 0x0000,
    WMF_CREATEPALETTE = 0x00F7,
    WMF_SETBKMODE = 0x0102,
    WMF_SETPOLYFILLMODE = 0x0106,
    WMF_SELECTOBJECT = 0x012D,
    WMF_DELETEOBJECT = 0x01F0,
    WMF_CREATEPATTERNBRUSH = 0x01F9,
    WMF_SETBKCOLOR = 0x0201,
    WMF_SETTEXTCOLOR = 0x0209,
    WMF_SETWINDOWORG = 0x020B,
    WMF_SETWINDOWEXT = 0x020C,
    WMF_SETVIEWPORTORG = 0x020D,
    WMF_SETVIEWPORTEXT = 0x020E,
    WMF_LINETO = 0x0213,
    WMF_MOVETO = 0x0214,
    WMF_CREATEPENINDIRECT = 0x02FA,
    WMF_CREATEFONTINDIRECT = 0x02FB,
    WMF_CREATEBRUSHINDIRECT = 0x02FC,
    WMF_POLYGON = 0x0324,
    WMF_POLYLINE = 0x0325,
    WMF_ELLIPSE = 0x0418,
    WMF_RECTANGLE = 0x041B,
    WMF_SETPIXEL = 0x041F,
    WMF_TEXTOUT = 0x0521,
    WMF_POLYPOLYGON = 0x0538,
    WMF_ROUNDRECT = 0x061C,
    WMF_CREATEREGION = 0x06FF,
    WMF_ARC = 0x0817,
    WMF_EXTTEXTOUT = 0x0A32,
    WMF_STRETCHDIB = 0x0F43
};

// ExtTextOut options: ETO_OPAQUE | ETO_CLIPPED, either of which brings the
// rectangle into the record.
const uint16_t TEXT_HAS_RECTANGLE = 0x0006;
const int DRAW_TEXT_SINGLE_LINE = 0x20;
// The platform rasterises every glyph whole however little of it lands on
// the canvas: at heights near the 16-bit limit one glyph takes seconds, so a
// damaged font record could hold playback for minutes. Text in a taller font
// is left undrawn.
const int TEXT_HEIGHT_LIMIT = 4096;
// Polygons outlined in this pen colour are left undrawn.
const int SKIPPED_PEN_RED = 31, SKIPPED_PEN_GREEN = 26, SKIPPED_PEN_BLUE = 23;

// Width or height of the bounding box at 96 dots per inch: the span divided
// by the scale, in floating point, rounded to single precision, truncated.
int CanvasSpan(int span, float scale)
{
    // The volatile store forces rounding to single precision even where the compiler would keep a
    // wider intermediate. A span of 1000 at 1440 units per inch has scale 15, and 66.67 is cut to
    // 66 pixels.
    volatile float pixels = static_cast<float>(span / scale);
    const float value = pixels;
    return static_cast<int>(value);
}

} // namespace

KwWMFDecoder::KwWMFDecoder()
    : currentX(0), currentY(0), fileSizeWords(0), objectCount(0),
      graphics(nullptr)
{
    AppendTypeName("KwWMFDecoder");
}

KwWMFDecoder::~KwWMFDecoder()
{
    FreeState();
}

void KwWMFDecoder::FreeState()
{
    // Only the stream goes here, because Play calls this when the picture it has just drawn must
    // survive. Close drops the picture as well.
    ReleaseStream();
}

void KwWMFDecoder::Close()
{
    FreeState();
    ReleaseImage();
}

int KwWMFDecoder::OpenStream(IKwIOStream* input)
{
    headerParsed = 0;
    return ParseHeader(input);
}

int KwWMFDecoder::ParseHeader(IKwIOStream* input)
{
    // The previous file's cached picture has to go along with its stream, since CreateImage would
    // otherwise keep handing out the old picture.
    Close();
    ClearError();
    ResetPlayState();
    if (!input)
        return 0;
    // The decoder needs its own reference because Play reads the records later, after the open
    // call has returned.
    input->AddRef();
    stream = input;

    uint8_t placeable[PLACEABLE_HEADER_BYTES];
    if (stream->Read(placeable, sizeof placeable) != PLACEABLE_HEADER_BYTES)
        return Fail("WMF file too short for its placeable header");
    // The checksum is the exclusive-or of the ten words in bytes 0 to 19, compared with the word
    // stored at byte 20.
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= KwLittle16(placeable + 2 * i);
    if (sum != KwLittle16(placeable + 20))
        return Fail("WMF placeable header checksum is wrong");
    uint8_t header[METAFILE_HEADER_BYTES];
    if (stream->Read(header, sizeof header) != METAFILE_HEADER_BYTES)
        return Fail("WMF file too short for its metafile header");

    const MetafileFields box(placeable, sizeof placeable);
    // The corners are signed: left -720 and right 720 at 1440 units per inch span 1440 units,
    // which makes 96 pixels. A box whose right edge is not beyond its left gives a width of zero
    // or less, which AcceptCanvas refuses.
    const int left = box.S16(6), top = box.S16(8), right = box.S16(10), bottom = box.S16(12);
    const uint16_t unitsPerInch = box.U16(14);
    // This must come before the division, since zero units would make the scale zero.
    if (unitsPerInch == 0)
        return Fail("WMF placeable header gives 0 units per inch");
    const float scale = static_cast<float>(unitsPerInch) / 96.0f;
    const int w = CanvasSpan(right - left, scale), h = CanvasSpan(bottom - top, scale);
    if (!AcceptCanvas(w, h))
        return 0;

    width = w;
    height = h;
    // The file size in words only feeds the progress reports; the record loop is bounded by what
    // the stream really holds. The object count sets how many slots Play gives the table.
    fileSizeWords = KwLittle32(header + 6);
    objectCount = KwLittle16(header + 10);
    // Set only once every check has passed, because Play and CreateImage take it as proof that the
    // width, height and object count are usable.
    headerParsed = 1;
    return 1;
}

void KwWMFDecoder::ResetPlayState()
{
    ResetDrawingState();
    currentX = currentY = 0;
}

// Draws the records into target and returns 1 even when they stop early or a size is damaged,
// keeping what was drawn up to then. It works once per open: the stream is released at the end, so
// a second call finds none and returns 0. When the canvas, the graphics or the table cannot be
// had, headerParsed is cleared too and the file must be opened again.
int KwWMFDecoder::Play(KwImage* target)
{
    if (!headerParsed || !target || !stream)
        return 0;
    KwBuffer* canvas = NewCanvas();
    if (!canvas) {
        FreeState();
        headerParsed = 0;
        return Fail("Out of memory");
    }
    target->SetWidth(width);
    target->SetHeight(height);
    target->SetBuffer(IMAGE_TYPE_BGR24, canvas);
    canvas->Release();
    // Fetched only after the canvas is in place, so that the drawing calls have the target's
    // pixels to work on.
    graphics = target->GetGraphics();
    if (!graphics || !objects.Reset(objectCount)) {
        if (graphics)
            graphics->Release();
        graphics = nullptr;
        FreeState();
        headerParsed = 0;
        return Fail("Out of memory");
    }

    currentX = currentY = 0;
    // Progress is counted in 16-bit words, like the header's file size. It starts at 9 for the 18
    // bytes of the metafile header; the placeable header is not counted.
    uint64_t wordsDone = METAFILE_HEADER_WORDS;
    KwStreamWindow records(stream, KwStreamRemaining(stream));
    for (;;) {
        const uint8_t* sizeField = records.Peek(4);
        if (!sizeField)
            break;
        // A size of 5 words means 10 bytes: 4 for the size, 2 for the function number and 4 of
        // parameters. A size below 3 could not cover the record's own start, and one beyond the
        // remaining bytes would run past the stream; either ends playback.
        const uint32_t sizeWords = KwLittle32(sizeField);
        // The size counts its own two words and the function number.
        if (sizeWords < 3 || sizeWords > static_cast<uint32_t>(records.Remaining()) / 2)
            break;
        const int n = static_cast<int>(sizeWords * 2);
        const uint8_t* record = records.Take(n);
        if (!record)
            break;
        ReportProgress(static_cast<int>(wordsDone), static_cast<int>(fileSizeWords));
        const uint16_t function = KwLittle16(record + 4);
        if (function == WMF_EOF)
            break;
        // The whole record has already been taken from the window, so after an exception the loop
        // carries on with the next record.
        try {
            // The play methods count their offsets from the first parameter, 6 bytes into the
            // record. A record of 3 words leaves no parameters at all, which their length checks
            // have to catch.
            PlayRecord(function, MetafileFields(record + 6, static_cast<uint32_t>(n - 6)));
        } catch (const std::bad_alloc&) {
            // The rest of this record is skipped.
        }
        wordsDone += sizeWords;
    }

    // The table and graphics serve this one playback. PlayRecord and its helpers use graphics
    // without a null check, so they must run only inside the loop above.
    objects.Reset(0);
    graphics->Release();
    graphics = nullptr;
    // Reports the full total even if the loop stopped early, so progress still ends at its
    // maximum.
    ReportProgress(static_cast<int>(fileSizeWords), static_cast<int>(fileSizeWords));
    FreeState();
    ReportFinished();
    return 1;
}

// Most records store their parameters in the reverse of the drawing call's order, so y comes
// before x and the bottom right corner before the top left. Each case that reads fields makes sure
// they are present first, and a record that is too short is ignored, as is a function number not
// listed.
void KwWMFDecoder::PlayRecord(uint16_t function, const MetafileFields& f)
{
    switch (function) {
    case WMF_CREATEPALETTE:
        CreateObject(GDI_OBJECT_PALETTE, nullptr, function);
        break;
    case WMF_CREATEPATTERNBRUSH:
        CreateObject(GDI_OBJECT_PATTERN_BRUSH, nullptr, function);
        break;
    case WMF_CREATEREGION:
        CreateObject(GDI_OBJECT_REGION, nullptr, function);
        break;
    case WMF_CREATEPENINDIRECT:
        if (f.Has(0, 10))
            CreateObject(GDI_OBJECT_PEN, &f, function);
        break;
    case WMF_CREATEBRUSHINDIRECT:
        if (f.Has(0, 6))
            CreateObject(GDI_OBJECT_BRUSH, &f, function);
        break;
    case WMF_CREATEFONTINDIRECT:
        if (f.Has(0, 18))
            CreateObject(GDI_OBJECT_FONT, &f, function);
        break;
    case WMF_SETBKMODE:
        // Mode 2 is opaque; any other value is taken as transparent.
        if (f.Has(0, 2))
            graphics->SetTransparent(f.U16(0) == 2 ? 0 : 1);
        break;
    case WMF_SETPOLYFILLMODE:
        // Mode 1 is alternate and 2 is winding; other values leave the current mode alone.
        if (f.Has(0, 2)) {
            if (f.U16(0) == 1)
                polygonAlternate = 1;
            else if (f.U16(0) == 2)
                polygonAlternate = 0;
        }
        break;
    case WMF_SELECTOBJECT:
        if (f.Has(0, 2))
            SelectObject(f.U16(0));
        break;
    case WMF_DELETEOBJECT:
        // A freed slot is used again: with 0, 1 and 2 taken, deleting 1 sends the next created
        // object to slot 1.
        if (f.Has(0, 2))
            objects.Free(f.U16(0));
        break;
    case WMF_SETBKCOLOR:
        if (f.Has(0, 4)) {
            // The live colour is changed in place through the object that graphics hands out, so
            // nothing has to be set back, only the reference released.
            KwColor* background = graphics->GetBackgroundColor();
            if (background) {
                const KwColor c = f.Colour(0);
                background->SetRed(c.GetRed());
                background->SetGreen(c.GetGreen());
                background->SetBlue(c.GetBlue());
                background->Release();
            }
        }
        break;
    case WMF_SETTEXTCOLOR:
        if (f.Has(0, 4)) {
            // Kept apart from the live foreground colour, which belongs to the selected pen;
            // PlayText swaps it in just while it draws.
            const KwColor c = f.Colour(0);
            textColour.SetRed(c.GetRed());
            textColour.SetGreen(c.GetGreen());
            textColour.SetBlue(c.GetBlue());
        }
        break;
    case WMF_SETWINDOWORG:
        if (f.Has(0, 4))
            windowOrigin.Set(f.S16(2), f.S16(0));
        break;
    case WMF_SETWINDOWEXT:
        // ReadPoints relies on this extent to rescale polygon points that fall outside the canvas.
        // Lines, boxes, arcs and text are passed on with their stored coordinates.
        if (f.Has(0, 4))
            windowExtent.Set(f.S16(2), f.S16(0));
        break;
    case WMF_SETVIEWPORTORG:
        if (f.Has(0, 4))
            viewportOrigin.Set(f.S16(2), f.S16(0));
        break;
    case WMF_SETVIEWPORTEXT:
        if (f.Has(0, 4))
            viewportExtent.Set(f.S16(2), f.S16(0));
        break;
    case WMF_LINETO:
        if (f.Has(0, 4)) {
            const int16_t x = f.S16(2), y = f.S16(0);
            // The end of this line becomes the start of the next, so a chain of such records needs
            // only one move before it.
            graphics->DrawLine(currentX, currentY, x, y, 1);
            currentX = x;
            currentY = y;
        }
        break;
    case WMF_MOVETO:
        if (f.Has(0, 4)) {
            currentX = f.S16(2);
            currentY = f.S16(0);
        }
        break;
    case WMF_POLYGON:
        PlayPolygon(f, false);
        break;
    case WMF_POLYLINE:
        PlayPolygon(f, true);
        break;
    case WMF_POLYPOLYGON:
        PlayPolyPolygon(f);
        break;
    case WMF_ELLIPSE:
    case WMF_RECTANGLE:
        if (f.Has(0, 8)) {
            // Stored values 50, 100, 10, 20 are bottom, right, top and left, and become left 20,
            // top 10, width 80 and height 40.
            const int bottom = f.S16(0), right = f.S16(2), top = f.S16(4), left = f.S16(6);
            if (function == WMF_ELLIPSE)
                graphics->FillOval(left, top, right - left, bottom - top);
            else
                graphics->FillRect(left, top, right - left, bottom - top);
        }
        break;
    case WMF_ROUNDRECT:
        if (f.Has(0, 12)) {
            const int cornerH = f.S16(0), cornerW = f.S16(2);
            const int bottom = f.S16(4), right = f.S16(6), top = f.S16(8), left = f.S16(10);
            graphics->DrawRoundRect(left, top, right - left, bottom - top, cornerW, cornerH);
        }
        break;
    case WMF_ARC:
        if (f.Has(0, 16)) {
            // The end point is stored before the start point, but the call takes the start first;
            // swapping them would draw the other part of the curve.
            const int yEnd = f.S16(0), xEnd = f.S16(2), yStart = f.S16(4), xStart = f.S16(6);
            const int bottom = f.S16(8), right = f.S16(10), top = f.S16(12), left = f.S16(14);
            graphics->DrawArc(left, top, right - left, bottom - top, xStart, yStart, xEnd, yEnd);
        }
        break;
    case WMF_SETPIXEL:
        // The colour fills the first four bytes, which puts y at 4 and x at 6.
        if (f.Has(0, 8))
            graphics->SetPixel(f.S16(6), f.S16(4), f.Colour(0));
        break;
    case WMF_TEXTOUT:
        PlayTextOut(f);
        break;
    case WMF_EXTTEXTOUT:
        PlayExtTextOut(f);
        break;
    case WMF_STRETCHDIB:
        PlayStretchDib(f);
        break;
    default:
        break;
    }
}

// Builds one entry and hands it to the table, which owns it from then on and destroys it if no
// slot is free. A null f marks the kinds that only hold a place. The caller must have checked the
// record's length for the kind it asks for.
void KwWMFDecoder::CreateObject(uint16_t kind, const MetafileFields* f, uint16_t function)
{
    GdiObjectEntry* entry = new GdiObjectEntry(kind);
    if (f && function == WMF_CREATEPENINDIRECT) {
        // The colour follows a 2-byte style and a 4-byte width, neither of which is read.
        entry->colour = f->Colour(6);
    } else if (f && function == WMF_CREATEBRUSHINDIRECT) {
        entry->colour = f->Colour(2);
    } else if (f && function == WMF_CREATEFONTINDIRECT) {
        entry->fontHeight = f->S16(0);
        entry->font.SetHeight(entry->fontHeight);
        entry->font.SetWidth(f->S16(2));
        // Bytes 4 to 7 hold two angles that are not read, hence the jump from 2 to 8.
        entry->font.SetWeight(f->S16(8));
        entry->font.SetItalic(static_cast<int8_t>(*f->At(10)));
        entry->font.SetUnderline(static_cast<int8_t>(*f->At(11)));
        entry->font.SetStrikeOut(static_cast<int8_t>(*f->At(12)));
        // The face runs to the record's end or its first zero byte.
        const char* face = reinterpret_cast<const char*>(f->At(18));
        // Cannot wrap, since PlayRecord demands at least 18 bytes. Exactly 18 leaves no room and
        // gives an empty name.
        const uint32_t room = f->Size() - 18;
        const void* zero = memchr(face, 0, room);
        const int length = static_cast<int>(zero ? static_cast<const char*>(zero) - face : room);
        KwString name;
        name.Assign(face, length);
        name.TrimRight();
        entry->font.SetFaceName(name);
    }
    // As the platform's player does: the lowest free slot, which the select
    // and delete records then name.
    objects.AddAtFreeSlot(entry);
}

void KwWMFDecoder::SelectObject(uint16_t index)
{
    // A free slot or an index outside the table gives null, and the current colours and font then
    // stay as they are.
    const GdiObjectEntry* entry = objects.At(index);
    if (entry)
        entry->SelectInto(graphics);
}

// Reads n points and fits them to the canvas. The caller must have checked that 4 * n bytes exist
// from offset, and frees the result with delete[]. Null means that memory ran out or that a point
// still lies beyond the 16-bit range after fitting; the callers then draw nothing from it.
KwPoint* KwWMFDecoder::ReadPoints(const MetafileFields& f, uint32_t offset, int n)
{
    KwPoint* points = new (std::nothrow) KwPoint[n > 0 ? n : 1];
    if (!points)
        return nullptr;
    // Unlike the single-point records, these lists store x before y.
    for (int i = 0; i < n; ++i)
        points[i].Set(f.S16(offset + 4 * i), f.S16(offset + 4 * i + 2));
    if (!MetafileFitPoints(points, n, width, height, windowExtent)) {
        delete[] points;
        return nullptr;
    }
    return points;
}

void KwWMFDecoder::PlayPolygon(const MetafileFields& f, bool outline)
{
    if (!f.Has(0, 2))
        return;
    const int n = f.U16(0);
    if (!f.Has(2, 4ull * n))
        return;
    KwPoint* points = ReadPoints(f, 2, n);
    if (!points)
        return;
    if (outline) {
        graphics->DrawPolyline(points, n);
    } else {
        // Selecting a pen sets the live foreground colour, so this is the pen's colour. It is
        // compared before the reference is given up, and a missing colour does not stop the fill.
        KwColor* pen = graphics->GetForegroundColor();
        const bool skipped = pen && pen->GetRed() == SKIPPED_PEN_RED
                             && pen->GetGreen() == SKIPPED_PEN_GREEN
                             && pen->GetBlue() == SKIPPED_PEN_BLUE;
        if (pen)
            pen->Release();
        if (!skipped)
            graphics->FillPolygon(points, n, polygonAlternate);
    }
    delete[] points;
}

void KwWMFDecoder::PlayPolyPolygon(const MetafileFields& f)
{
    if (!f.Has(0, 2))
        return;
    const int polygons = f.U16(0);
    if (!f.Has(2, 2ull * polygons))
        return;
    // All the counts come first, then the points of every polygon back to back. With counts 3 and
    // 4 the points start at 2 + 2 * 2 = 6, the second polygon at 6 + 12 = 18, and the record needs
    // 34 bytes.
    uint64_t offset = 2ull + 2ull * polygons;
    for (int i = 0; i < polygons; ++i) {
        const int n = f.U16(2 + 2 * i);
        // Checked for each polygon, because the counts may promise more points than the record
        // holds. Polygons already filled stay on the canvas. Passing the check also means the
        // offset fits the 32-bit cast below.
        if (!f.Has(offset, 4ull * n))
            return;
        KwPoint* points = ReadPoints(f, static_cast<uint32_t>(offset), n);
        if (!points)
            return;
        graphics->FillPolygon(points, n, polygonAlternate);
        delete[] points;
        offset += 4ull * n;
    }
}

// Draws text in the text colour by lending it to the live foreground colour. With a rectangle the
// text is laid out inside it on one line and x and y are not used; without one it starts at the
// point.
void KwWMFDecoder::PlayText(const KwString& text, int x, int y, const KwRect* rect)
{
    KwFont* font = graphics->GetFont();
    const int fontHeight = font ? font->GetHeight() : 0;
    if (font)
        font->Release();
    if (fontHeight > TEXT_HEIGHT_LIMIT || fontHeight < -TEXT_HEIGHT_LIMIT)
        return;
    KwColor* foreground = graphics->GetForegroundColor();
    if (!foreground)
        return;
    // All four channels are saved and put back after drawing, because later lines and shapes use
    // the same live colour object and would otherwise take on the text colour.
    const uint8_t saved[4] = {foreground->GetRed(), foreground->GetGreen(), foreground->GetBlue(),
                              foreground->GetAlpha()};
    foreground->SetRed(textColour.GetRed());
    foreground->SetGreen(textColour.GetGreen());
    foreground->SetBlue(textColour.GetBlue());
    foreground->SetAlpha(textColour.GetAlpha());
    if (rect)
        graphics->DrawTextInRect(text, *rect, DRAW_TEXT_SINGLE_LINE);
    else
        graphics->DrawString(text, x, y);
    foreground->SetRed(saved[0]);
    foreground->SetGreen(saved[1]);
    foreground->SetBlue(saved[2]);
    foreground->SetAlpha(saved[3]);
    foreground->Release();
}

void KwWMFDecoder::PlayTextOut(const MetafileFields& f)
{
    if (!f.Has(0, 2))
        return;
    const uint32_t n = f.U16(0);
    // y and x follow the text, padded to an even length.
    const uint32_t after = 2 + ((n + 1) & ~1u);
    // With 5 characters the text fills bytes 2 to 6, a padding byte follows, y sits at 8 and x at
    // 10. As the text lies before these fields, this one check covers it too.
    if (!f.Has(after, 4))
        return;
    KwString text;
    text.Assign(reinterpret_cast<const char*>(f.At(2)), static_cast<int>(n));
    PlayText(text, f.S16(after + 2), f.S16(after), nullptr);
}

void KwWMFDecoder::PlayExtTextOut(const MetafileFields& f)
{
    if (!f.Has(0, 8))
        return;
    const int y = f.S16(0), x = f.S16(2);
    const uint32_t n = f.U16(4);
    const bool hasRect = (f.U16(6) & TEXT_HAS_RECTANGLE) != 0;
    // The rectangle takes 8 bytes after the options and is present only when one of its flags is
    // set, so the text starts at 16 or at 8. The length check that follows thereby covers the
    // rectangle even when the text is empty.
    const uint32_t textAt = hasRect ? 16 : 8;
    if (!f.Has(textAt, n))
        return;
    KwString text;
    text.Assign(reinterpret_cast<const char*>(f.At(textAt)), static_cast<int>(n));
    if (hasRect) {
        const int right = f.S16(12), bottom = f.S16(14);
        // The layout box runs from the text's point to the stored right and bottom: point 10, 20
        // with right 110 and bottom 40 gives a box 100 wide and 20 high.
        const KwRect rect(x, y, right - x, bottom - y);
        PlayText(text, x, y, &rect);
    } else {
        // No rectangle to lay the text out in: the text starts at the point.
        PlayText(text, x, y, nullptr);
    }
}

void KwWMFDecoder::PlayStretchDib(const MetafileFields& f)
{
    const uint32_t BITMAP_AT = 22;
    if (!f.Has(0, BITMAP_AT))
        return;
    // The first six bytes, before the source size, are not read. Sizes and positions again come
    // height before width and y before x.
    const int srcH = f.S16(6), srcW = f.S16(8), srcY = f.S16(10), srcX = f.S16(12);
    const int dstH = f.S16(14), dstW = f.S16(16), dstY = f.S16(18), dstX = f.S16(20);
    const uint8_t* dib = f.At(BITMAP_AT);
    const uint32_t dibSize = f.Size() - BITMAP_AT;
    uint32_t infoSize = 0;
    if (!MetafileBitmap::PackedInfoSize(dib, dibSize, &infoSize))
        return;
    // PackedInfoSize has made sure the information block fits, so the subtraction cannot wrap. The
    // bitmap only points into the record's bytes and must not outlive them.
    MetafileBitmap bitmap(dib, infoSize, dib + infoSize, dibSize - infoSize);
    if (!bitmap.Parse())
        return;
    KwImage* picture = bitmap.CreateImage();
    if (!picture)
        return;
    // The source y counts from the bottom row for rows stored bottom first,
    // from the top for rows stored top first; the image runs bottom first.
    const int sy = bitmap.TopDown() ? bitmap.Rows() - srcY - srcH : srcY;
    // For 100 rows stored top first, a source y of 10 and a height of 30 give 100 - 10 - 30 = 60,
    // counted from the bottom.
    graphics->DrawImageRect(picture, srcX, sy, srcW, srcH, dstX, dstY, dstW, dstH);
    picture->Release();
}

// Renders on the first call and returns the same cached image afterwards, with one reference for
// the decoder and one for the caller. If playback fails, the half-made image is dropped and
// headerParsed cleared, so later calls return null until a new open.
KwImage* KwWMFDecoder::CreateImage()
{
    if (!headerParsed)
        return nullptr;
    if (!image) {
        try {
            image = new KwImage();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        image->AddRef();
        if (!Play(image)) {
            ReleaseImage();
            headerParsed = 0;
            return nullptr;
        }
    }
    image->AddRef();
    return image;
}

int KwWMFDecoder::GetOutput(KwObject* target)
{
    if (!target)
        return 0;
    if (KwHasTypeSegment(target, ".KwImage")) {
        KwImage* out = dynamic_cast<KwImage*>(target);
        if (!out)
            return 0;
        // A picture drawn earlier is copied, since the stream is already used up.
        if (image) {
            image->CopyTo(out);
            return 1;
        }
        if (!Play(out))
            return 0;
        // The first request draws straight into the caller's image, which then also becomes the
        // cache. Decoder and caller share that one object from here on.
        out->AddRef();
        image = out;
        return 1;
    }
    if (KwHasTypeSegment(target, ".KwBuffer")) {
        KwBuffer* out = dynamic_cast<KwBuffer*>(target);
        KwImage* rendered = out ? CreateImage() : nullptr;
        if (!rendered)
            return 0;
        KwBuffer* pixels = rendered->GetBuffer();
        // The image can be released before its pixels are used: the decoder still holds it as its
        // cache, and the buffer has a reference of its own.
        rendered->Release();
        if (!pixels)
            return 0;
        pixels->CopyTo(out);
        pixels->Release();
        return 1;
    }
    return 0;
}

// Returns the picture's size in bytes, so a null dest serves to ask how much room is needed. The
// count comes back even when rendering fails and dest is left untouched, so it does not tell
// whether pixels were written.
int KwWMFDecoder::GetOutput(void* dest)
{
    int32_t count = 0;
    if (!KwImageBytes(width, height, 3, &count))
        return 0;
    if (!dest)
        return count;
    KwImage* rendered = CreateImage();
    if (!rendered)
        return count;
    KwBuffer* pixels = rendered->GetBuffer();
    rendered->Release();
    if (pixels) {
        // A buffer shorter than the count is not copied, which keeps the read inside it.
        if (pixels->GetSize() >= count && pixels->GetData(0))
            memcpy(dest, pixels->GetData(0), static_cast<size_t>(count));
        pixels->Release();
    }
    return count;
}

} // namespace KwSDK
