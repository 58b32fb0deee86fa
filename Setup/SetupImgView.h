#ifndef SETUP_SETUPIMGVIEW_H
#define SETUP_SETUPIMGVIEW_H

#include "gui/KwPicture.h"

// The wizard's picture: a title in a heavier weight and a subtitle drawn in
// the graphics' foreground colour over the image, without a background box.
class SetupImgView : public KwSDK::KwPicture {
public:
    SetupImgView();
    virtual ~SetupImgView();

    // Shows at the next paint message.
    void SetTitles(KwSDK::KwString title, KwSDK::KwString subtitle);

    int OnPaint(KwSDK::KwRect rect, KwSDK::IKwGraphics* graphics) override;

private:
    KwSDK::KwString title;
    KwSDK::KwString subtitle;
};

#endif
