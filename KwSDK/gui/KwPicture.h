#ifndef KWSDK_GUI_KWPICTURE_H
#define KWSDK_GUI_KWPICTURE_H

#include "foundation/KwImage.h"
#include "gui/KwDesignComponent.h"

namespace KwSDK {

typedef int KwPictureMode;
enum {
    PICTURE_MODE_SINGLE = 0, // one image, or the current frame of the group
    PICTURE_MODE_STRIP = 1   // every frame of the group, one below the other
};

// Shows an image stretched to the component, or the frames of a group:
// animated one at a time on the component's timer with each frame's own
// delay, or all at once in a strip. An image with alpha (types 1004 and
// 1007) is first flattened onto the checkerboard. A press posts
// EVENT_PICTURE_PRESSED to the picture's own window, with the picture's
// address as the value. The background is not cleared: the image covers it.
class KwPicture : public virtual KwDesignComponent {
public:
    KwPicture();
    virtual ~KwPicture();

    // Null clears without a repaint.
    virtual void SetImage(KwImage* image);
    // One reference added; null when empty.
    virtual KwImage* GetImage();
    virtual void SetImageGroup(KwImageGroup* group);
    virtual KwImageGroup* GetImageGroup();
    // The strip mode stops the animation; no repaint.
    virtual void SetMode(int mode);
    virtual void SetBorder(int border);
    // Drops the image and the group; no repaint.
    virtual void Clear();

    virtual void AfterCreate() override;
    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;
    virtual int OnMousePress(KwPoint point) override;
    virtual int OnTimer() override;

protected:
    int mode;
    KwImage* image;
    KwImageGroup* group;
    int frameIndex;
    int border;
};

} // namespace KwSDK

#endif
