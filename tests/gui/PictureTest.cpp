// Pictures: every pixel type drawn, alpha flattened over the checkerboard,
// image groups animated on the timer or shown as a strip, and the press.
#include <gtest/gtest.h>

#include "WidgetSupport.h"
#include "foundation/KwImage.h"
#include "gui/KwPicture.h"

using namespace widgettest;

namespace {

const unsigned CHECKER_GREY = 0xCDCDCD;

// A solid image of one colour, in the byte order of its type; alpha where
// the type has it.
KwImage* Solid(int type, int w, int h, int r, int g, int b, int a = 255, int delay = 0)
{
    int bytes = KwImageTypeBytes(type);
    std::vector<unsigned char> data((size_t)w * h * bytes);
    for (size_t i = 0; i < (size_t)w * h; ++i) {
        unsigned char* p = &data[i * bytes];
        switch (type) {
        case IMAGE_TYPE_RGB24: p[0] = r; p[1] = g; p[2] = b; break;
        case IMAGE_TYPE_BGR24:
        case IMAGE_TYPE_RAW24: p[0] = b; p[1] = g; p[2] = r; break;
        case IMAGE_TYPE_ARGB32: p[0] = a; p[1] = r; p[2] = g; p[3] = b; break;
        case IMAGE_TYPE_BGRA32: p[0] = b; p[1] = g; p[2] = r; p[3] = a; break;
        case IMAGE_TYPE_GRAY8: p[0] = g; break;
        default: break;
        }
    }
    KwImage* image = new KwImage(type, data.data(), (int)data.size(), 0, 0, w, h, delay);
    image->AddRef();
    return image;
}

struct PictureDesk {
    Desk desk;
    KwPicture* picture;
    PictureDesk(int w = 64, int h = 48) : desk(w + 40, h + 40)
    {
        picture = new KwPicture;
        picture->AddRef();
        desk.Add(picture, 20, 20, w, h, false);
    }
    ~PictureDesk() { picture->Release(); }
    HWND Window() { return WindowOf(picture); }
};

} // namespace

// Catches a pixel type drawn in the wrong channel order, alpha that is not
// flattened (or flattened onto the wrong ground), an opaque image copied
// needlessly, and a type that cannot be drawn yet draws something.
TEST(Picture, EveryPixelTypeStretchedToTheComponent)
{
    static const struct {
        int type;
        int alpha;
        bool flattened;
        unsigned expected; // 0xFF000000: the checkerboard
    } rows[] = {
        {IMAGE_TYPE_RGB24, 255, false, Rgb(200, 40, 10)},
        {IMAGE_TYPE_BGR24, 255, false, Rgb(200, 40, 10)},
        {IMAGE_TYPE_ARGB32, 255, true, Rgb(200, 40, 10)},
        {IMAGE_TYPE_BGRA32, 255, true, Rgb(200, 40, 10)},
        {IMAGE_TYPE_BGRA32, 0, true, 0xFF000000u},
        {IMAGE_TYPE_ARGB32, 0, true, 0xFF000000u},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        PictureDesk d(64, 48);
        KwImage* image = Solid(rows[i].type, 32, 24, 200, 40, 10, rows[i].alpha);
        d.picture->SetImage(image);
        KwImage* kept = d.picture->GetImage();
        EXPECT_EQ(kept != image, rows[i].flattened) << "row " << i;
        if (rows[i].flattened && kept) {
            EXPECT_EQ(kept->GetType(), IMAGE_TYPE_RGB24) << "row " << i;
        }
        if (kept)
            kept->Release();
        d.desk.Show();
        Shot s(d.Window());
        if (rows[i].expected == 0xFF000000u) {
            // 32 x 24 checkerboard of 8-pixel squares stretched twice: 16-pixel squares.
            EXPECT_EQ(s.At(4, 4), WHITE) << "row " << i;
            EXPECT_EQ(s.At(20, 4), CHECKER_GREY) << "row " << i;
            EXPECT_EQ(s.At(20, 20), WHITE) << "row " << i;
            SaveShot(d.desk.Window(), "picture-alpha-checkerboard-" + std::to_string(rows[i].type));
        } else {
            EXPECT_EQ(s.Count(rows[i].expected, 0, 0, 64, 48), 64 * 48) << "row " << i;
        }
        image->Release();
    }
}

// Catches a grey or raw image drawn as if it were colour: the window
// graphics draw only the four colour types.
TEST(Picture, UndrawableTypesLeaveTheWindowAlone)
{
    static const struct { int type; unsigned colour; } rows[] = {
        {IMAGE_TYPE_GRAY8, Rgb(90, 90, 90)},
        {IMAGE_TYPE_RAW24, Rgb(200, 40, 10)},
    };
    for (size_t i = 0; i < 2; ++i) {
        PictureDesk d(40, 30);
        KwImage* image = Solid(rows[i].type, 40, 30, 200, 90, 10);
        d.picture->SetImage(image);
        d.desk.Show();
        Shot s(d.Window());
        EXPECT_EQ(s.Count(rows[i].colour, 0, 0, 40, 30), 0) << "row " << i;
        EXPECT_EQ(s.Count(Rgb(10, 90, 200), 0, 0, 40, 30), 0) << "row " << i;
        image->Release();
    }
}

// Catches SetImage(null) or Clear repainting, and a border not drawn.
TEST(Picture, NullClearsWithoutRepaintAndBorderShows)
{
    PictureDesk d(40, 30);
    KwImage* red = Solid(IMAGE_TYPE_RGB24, 4, 4, 255, 0, 0);
    d.picture->SetImage(red);
    d.desk.Show();
    EventRecorder paints;
    d.picture->AddComponentListener(&paints);
    d.picture->SetImage(nullptr);
    Pump(80);
    EXPECT_EQ(paints.Count(EV_PAINT), 0);
    KwImage* gone = d.picture->GetImage();
    EXPECT_EQ(gone, nullptr);
    if (gone)
        gone->Release();
    d.picture->SetImage(red);
    d.picture->SetBorder(1);
    Pump(80);
    Shot s(d.Window());
    EXPECT_EQ(s.At(0, 0), BLACK);
    EXPECT_EQ(s.At(39, 29), BLACK);
    EXPECT_EQ(s.At(20, 15), Rgb(255, 0, 0));
    d.picture->RemoveComponentListener(&paints);
    red->Release();
}

// Catches frames that do not follow their own delays, a wrap that skips
// frame 0, and a timer started for a single frame.
TEST(Picture, GroupAnimatesOnTheTimerWithEachFramesDelay)
{
    static const unsigned colours[3] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
    static const int delays[3] = {100, 200, 300};
    KwImageGroup* group = new KwImageGroup;
    group->AddRef();
    for (int i = 0; i < 3; ++i) {
        KwImage* frame = Solid(IMAGE_TYPE_RGB24, 8, 8, colours[i] >> 16, (colours[i] >> 8) & 255,
                               colours[i] & 255, 255, delays[i]);
        group->Add(frame);
        frame->Release();
    }
    PictureDesk d(40, 30);
    d.picture->SetImageGroup(group);
    d.desk.Show();

    // Sample the shown colour and note when it changes.
    std::vector<std::pair<int, DWORD>> changes;
    DWORD start = GetTickCount();
    int last = -1;
    while (GetTickCount() - start < 1500) {
        Pump(5);
        unsigned c = Shot(d.Window()).At(20, 15);
        int index = c == colours[0] ? 0 : c == colours[1] ? 1 : c == colours[2] ? 2 : -1;
        if (index >= 0 && index != last) {
            changes.push_back({index, GetTickCount() - start});
            last = index;
        }
    }
    // The window was created after the group was set: the animation started
    // with the window, so sampling may begin on any frame.
    ASSERT_GE(changes.size(), 5u);
    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_EQ(changes[i].first, (changes[i - 1].first + 1) % 3) << "change " << i;
    // Each frame stays for its own delay; timers under load run late, not early.
    for (size_t i = 1; i + 1 < changes.size() && i < 4; ++i) {
        int stayed = (int)(changes[i + 1].second - changes[i].second);
        int delay = delays[changes[i].first];
        EXPECT_GE(stayed, delay - 30) << "frame " << changes[i].first;
        EXPECT_LE(stayed, delay + 150) << "frame " << changes[i].first;
    }
    SaveShot(d.desk.Window(), "picture-animated");

    // A group of one frame does not animate: replacing the frame's pixels
    // would not show, and no timer event reaches the picture.
    KwImageGroup* single = new KwImageGroup;
    single->AddRef();
    KwImage* first = group->GetAt(0);
    single->Add(first);
    first->Release();
    EventRecorder timers;
    d.picture->SetImageGroup(single);
    d.picture->AddComponentListener(&timers);
    Pump(400);
    EXPECT_EQ(timers.Count(EV_TIMER), 0);
    d.picture->RemoveComponentListener(&timers);
    d.picture->Clear();
    single->Release();
    group->Release();
}

// Catches strip frames stacked without the 2-pixel gap or stretched.
TEST(Picture, StripShowsEveryFrameAtItsOwnSize)
{
    KwImageGroup* group = new KwImageGroup;
    group->AddRef();
    KwImage* a = Solid(IMAGE_TYPE_RGB24, 30, 20, 255, 0, 0);
    KwImage* b = Solid(IMAGE_TYPE_BGR24, 25, 30, 0, 0, 255);
    group->Add(a);
    group->Add(b);
    PictureDesk d(60, 60);
    d.picture->SetMode(PICTURE_MODE_STRIP);
    d.picture->SetImageGroup(group);
    d.desk.Show();
    Shot s(d.Window());
    SaveShot(d.desk.Window(), "picture-strip");
    EXPECT_EQ(s.At(0, 0), Rgb(255, 0, 0));
    EXPECT_EQ(s.At(29, 19), Rgb(255, 0, 0));
    EXPECT_NE(s.At(30, 10), Rgb(255, 0, 0)) << "first frame stretched";
    EXPECT_NE(s.At(5, 20), Rgb(0, 0, 255)) << "no gap";
    EXPECT_NE(s.At(5, 21), Rgb(0, 0, 255)) << "no gap";
    EXPECT_EQ(s.At(0, 22), Rgb(0, 0, 255));
    EXPECT_EQ(s.At(24, 51), Rgb(0, 0, 255));
    EXPECT_NE(s.At(25, 30), Rgb(0, 0, 255)) << "second frame stretched";
    a->Release();
    b->Release();
    group->Release();
}

// Catches a press fired at once, fired twice, or without the picture as value.
TEST(Picture, PressPostsOnePictureAction)
{
    PictureDesk d(40, 30);
    KwImage* red = Solid(IMAGE_TYPE_RGB24, 4, 4, 255, 0, 0);
    d.picture->SetImage(red);
    d.desk.Show();
    ActionRecorder actions;
    d.picture->AddActionListener(&actions);
    d.picture->OnMousePress(KwPoint(3, 3));
    EXPECT_EQ(actions.actions.size(), 0u) << "delivered inside the press";
    Pump(50);
    actions.Clear();
    ClickAt(d.Window(), 10, 10);
    Pump(50);
    ASSERT_EQ(actions.actions.size(), 1u);
    EXPECT_EQ(actions.actions[0].code, EVENT_PICTURE_PRESSED);
    EXPECT_EQ(actions.actions[0].value, (int)(intptr_t)d.picture);
    d.picture->RemoveActionListener(&actions);
    red->Release();
}
