/*
 * Holds either a single image or a group of frames by reference count and paints one image
 * stretched to the component, or the frames stacked downwards. SetImage and SetImageGroup both
 * pass through Clear, so a new source replaces whichever was there. With a group in single mode,
 * image is the frame now on show, and OnTimer swaps it and starts the timer again with the new
 * frame's delay.
 */
#include "gui/KwPicture.h"

#include <stdint.h>

#include "foundation/KwPixels.h"

namespace KwSDK {

namespace {

// Strip frames stand this far apart.
const int StripGap = 2;

// An image with alpha becomes a new, opaque copy over the checkerboard (one
// reference for the caller); any other image is the argument with a
// reference added. Where the copy cannot be made the image is kept as it is.
KwImage* Flattened(KwImage* image)
{
    int type = image->GetType();
    if (type == IMAGE_TYPE_ARGB32 || type == IMAGE_TYPE_BGRA32) {
        KwImage* flat = CompositeImage(image->GetWidth(), image->GetHeight(), nullptr, image,
                                       image->GetX(), image->GetY());
        if (flat)
            return flat;
    }
    image->AddRef();
    return image;
}

} // namespace

KwPicture::KwPicture()
    : mode(PICTURE_MODE_SINGLE), image(nullptr), group(nullptr), frameIndex(0), border(0)
{
    AppendTypeName("KwPicture");
    SetWindowClassName("KwPicture");
}

KwPicture::~KwPicture()
{
    Clear();
}

void KwPicture::Clear()
{
    // The timer runs for a group alone, so it is stopped before the group is given up.
    if (group) {
        StopTimer();
        group->Release();
        group = nullptr;
        frameIndex = 0;
    }
    if (image) {
        image->Release();
        image = nullptr;
    }
}

void KwPicture::SetImage(KwImage* newImage)
{
    // Held across Clear, which may drop the caller's last other reference.
    if (newImage)
        newImage->AddRef();
    Clear();
    if (!newImage)
        return;
    // Flattened returns a reference of its own, on the copy or on the argument, so the one taken
    // at the top is given back next.
    image = Flattened(newImage);
    newImage->Release();
    Repaint();
}

KwImage* KwPicture::GetImage()
{
    if (image)
        image->AddRef();
    return image;
}

void KwPicture::SetImageGroup(KwImageGroup* newGroup)
{
    // Taken before Clear, so that passing the group already held keeps it alive. The member then
    // owns this reference.
    if (newGroup)
        newGroup->AddRef();
    Clear();
    if (!newGroup)
        return;
    group = newGroup;
    frameIndex = 0;
    // In strip mode image stays null and OnPaint reads the frames from the group itself.
    if (mode == PICTURE_MODE_SINGLE) {
        KwImage* first = group->GetAt(0);
        if (first) {
            image = Flattened(first);
            if (group->GetCount() > 1)
                StartTimer(first->GetDelay());
            first->Release();
        }
    }
    Repaint();
}

KwImageGroup* KwPicture::GetImageGroup()
{
    if (group)
        group->AddRef();
    return group;
}

void KwPicture::SetMode(int value)
{
    mode = value;
    if (mode == PICTURE_MODE_STRIP)
        StopTimer();
}

void KwPicture::SetBorder(int value)
{
    if (value == border)
        return;
    border = value;
    Repaint();
}

void KwPicture::AfterCreate()
{
    // Starts the animation for a group that was set before creation.
    if (group && image)
        StartTimer(image->GetDelay());
}

int KwPicture::OnTimer()
{
    if (!group)
        return 1;
    int count = group->GetCount();
    // Three frames run 0, 1, 2, 0.
    frameIndex += 1;
    if (frameIndex >= count)
        frameIndex = 0;
    KwImage* frame = group->GetAt(frameIndex);
    if (!frame) {
        StopTimer();
        return 1;
    }
    if (image)
        image->Release();
    // The reference from GetAt passes to the member, so frame is not released here.
    image = frame;
    StartTimer(frame->GetDelay());
    Repaint();
    return 1;
}

int KwPicture::OnPaint(KwRect clip, IKwGraphics* g)
{
    if (!g)
        return 1;
    g->AddRef();
    KwSize s = GetSize();
    if (mode != PICTURE_MODE_SINGLE && group) {
        int y = 0;
        int count = group->GetCount();
        for (int i = 0; i < count; ++i) {
            KwImage* frame = group->GetAt(i);
            if (!frame)
                continue;
            int fw = frame->GetWidth(), fh = frame->GetHeight();
            // Frames keep their own size here: after a first frame 20 high, the second starts at y
            // 22.
            g->DrawImageRect(frame, 0, 0, fw, fh, 0, y, fw, fh);
            y += fh + StripGap;
            frame->Release();
        }
    } else if (image) {
        g->DrawImageRect(image, 0, 0, image->GetWidth(), image->GetHeight(), 0, 0, s.width,
                         s.height);
    }
    // One less than the size puts the right and bottom lines on the last pixels.
    if (border)
        g->DrawRect(0, 0, s.width - 1, s.height - 1);
    if (designMode)
        KwDesignComponent::OnPaint(clip, g);
    g->Release();
    return 1;
}

int KwPicture::OnMousePress(KwPoint point)
{
    // The value carries the picture itself; pointers are 32 bits here.
    PostAction(EVENT_PICTURE_PRESSED, (int)(intptr_t)this);
    return KwDesignComponent::OnMousePress(point);
}

} // namespace KwSDK
