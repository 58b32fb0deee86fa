#ifndef KWSDK_GUI_KWLABEL_H
#define KWSDK_GUI_KWLABEL_H

#include "gui/KwDesignComponent.h"

namespace KwSDK {

typedef int KwLabelAlignment;
enum {
    LABEL_ALIGN_LEFT = 0,
    LABEL_ALIGN_RIGHT = 1,
    LABEL_ALIGN_CENTER = 2
};

// Static text: one line in the component's font and foreground colour,
// aligned within the component and kept at its top. An unknown alignment
// lays the text out on several lines, left-aligned.
class KwLabel : public virtual KwDesignComponent {
public:
    KwLabel(KwString text, int alignment);
    virtual ~KwLabel();

    // Repaints at once.
    virtual void SetText(KwString text);
    virtual KwString GetText();
    // Shows at the next paint.
    virtual void SetAlignment(int alignment);
    virtual int GetAlignment();

    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;

protected:
    KwString text;
    int alignment;
};

} // namespace KwSDK

#endif
