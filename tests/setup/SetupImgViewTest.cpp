// The wizard's picture with titles: the title's heavier weight, the places
// and clipping of both texts, and the repaint after new titles.
#include <gtest/gtest.h>

#include "SetupImgView.h"
#include "WidgetSupport.h"
#include "foundation/KwImage.h"

using namespace widgettest;

namespace {

// Records the texts drawn and the weight of the font at the time.
class RecordingGraphics : public IKwGraphics {
public:
    struct Text {
        std::string text;
        KwRect rect;
        int format, weight, transparent;
    };
    std::vector<Text> texts;
    KwFont* font;
    int transparent = 0;
    RecordingGraphics()
    {
        font = new KwFont;
        font->AddRef();
        font->SetWeight(400);
        font->SetPointSize(9);
    }
    ~RecordingGraphics() { font->Release(); }
    KwFont* GetFont() override
    {
        font->AddRef();
        return font;
    }
    void SetTransparent(int flag) override { transparent = flag; }
    void DrawTextInRect(KwString text, KwRect rect, int format) override
    {
        texts.push_back(Text{std::string(text.data ? text.data : "", text.length), rect, format,
                             font->GetWeight(), transparent});
    }
};

KwImage* WhiteImage(int w, int h)
{
    std::vector<unsigned char> rgb((size_t)w * h * 3, 255);
    KwImage* image = new KwImage(IMAGE_TYPE_RGB24, rgb.data(), (int)rgb.size(), 0, 0, w, h, 0);
    image->AddRef();
    return image;
}

} // namespace

// Catches a title not drawn heavier, a font left heavier after the paint,
// texts in the wrong rectangles, and text drawn with a background box.
TEST(SetupImgView, TitleHeavierSubtitleNormalFontRestored)
{
    SetupImgView* view = new SetupImgView;
    view->AddRef();
    view->SetBounds(0, 0, 500, 60, 0);
    view->SetTitles("Licence", "Please read the licence");
    RecordingGraphics* g = new RecordingGraphics;
    g->AddRef();
    EXPECT_EQ(view->OnPaint(KwRect(0, 0, 500, 60), g), 1);
    ASSERT_EQ(g->texts.size(), 2u);
    const RecordingGraphics::Text& title = g->texts[0];
    const RecordingGraphics::Text& subtitle = g->texts[1];
    EXPECT_EQ(title.text, "Licence");
    EXPECT_EQ(title.weight, 600);
    EXPECT_EQ(title.format, 0x20);
    EXPECT_EQ(title.transparent, 1);
    EXPECT_EQ(title.rect.x * 1000000 + title.rect.y * 10000 + title.rect.width * 100 + title.rect.height,
              10 * 1000000 + 10 * 10000 + 200 * 100 + 20);
    EXPECT_EQ(subtitle.text, "Please read the licence");
    EXPECT_EQ(subtitle.weight, 400);
    EXPECT_EQ(subtitle.format, 0x20);
    EXPECT_EQ(subtitle.rect.x, 52);
    EXPECT_EQ(subtitle.rect.y, 30);
    EXPECT_EQ(subtitle.rect.width, 300);
    EXPECT_EQ(subtitle.rect.height, 20);
    EXPECT_EQ(g->font->GetWeight(), 400) << "font left heavier after the paint";
    g->Release();
    view->Release();
}

// Catches a title that wraps or runs past its 200-pixel rectangle, and new
// titles painted during the call instead of by the next paint message.
TEST(SetupImgView, LongTitleIsClippedAndNewTitlesPaintLater)
{
    Desk desk(500, 100);
    SetupImgView* view = new SetupImgView;
    view->AddRef();
    KwImage* image = WhiteImage(100, 20);
    view->SetImage(image);
    desk.Add(view, 0, 0, 500, 60);
    view->SetTitles("A title far longer than two hundred pixels can hold, clipped",
                    "The subtitle of the page");
    desk.Show();
    Pump(100);
    Shot s(WindowOf(view));
    SaveShot(desk.Window(), "setup-banner");
    EXPECT_GT(s.CountOther(WHITE, 10, 10, 210, 30), 20) << "no title";
    EXPECT_EQ(s.CountOther(WHITE, 210, 10, 500, 30), 0) << "title not clipped";
    EXPECT_GT(s.CountOther(WHITE, 52, 30, 352, 50), 20) << "no subtitle";
    EXPECT_EQ(s.CountOther(WHITE, 0, 50, 500, 60), 0) << "text below the subtitle's row";

    EventRecorder paints;
    view->AddComponentListener(&paints);
    view->SetTitles("Folder", "Choose where to install");
    EXPECT_EQ(paints.Count(EV_PAINT), 0) << "painted during SetTitles";
    Pump(100);
    EXPECT_EQ(paints.Count(EV_PAINT), 1);
    view->RemoveComponentListener(&paints);
    image->Release();
    view->Release();
}
