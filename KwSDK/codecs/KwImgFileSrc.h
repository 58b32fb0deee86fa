// The one way from an image file to an in-memory image: the format is found
// from the file's first ten bytes or else its extension, and the matching
// decoder runs on request. As a source pin it can push the file's bytes to
// its sinks.
#ifndef KWSDK_CODECS_KWIMGFILESRC_H
#define KWSDK_CODECS_KWIMGFILESRC_H

#include "codecs/IKwCoder.h"

namespace KwSDK {

// Image-file format codes; unrelated to the pixel-type codes of the same
// numbers.
enum KwImageFileFormat {
    IMAGE_FILE_UNKNOWN = 1000,
    IMAGE_FILE_JPEG = 1012,
    IMAGE_FILE_BMP = 1013,
    IMAGE_FILE_PNG = 1014,
    IMAGE_FILE_GIF = 1015,
    IMAGE_FILE_PCX = 1017,
    IMAGE_FILE_TIFF = 1018,
    IMAGE_FILE_JP2 = 1019,
    IMAGE_FILE_JPC = 1020,
    IMAGE_FILE_PGX = 1021,
    IMAGE_FILE_PPM = 1022,
    IMAGE_FILE_PGM = 1023,
    IMAGE_FILE_PBM = 1024,
    IMAGE_FILE_RAS = 1025,
    IMAGE_FILE_TGA = 1026,
    IMAGE_FILE_ICO = 1030,
    IMAGE_FILE_CUR = 1031,
    IMAGE_FILE_WMF = 1032,
    IMAGE_FILE_EMF = 1033
};

// Appends nothing to the type path.
class KwImgFileSrc : public virtual IKwSrcPin {
public:
    KwImgFileSrc();
    virtual ~KwImgFileSrc();

    // 1 when the file's format was detected (the path is then kept), else 0
    // and the source forgets any earlier file.
    virtual int SetFile(KwString path);
    // A newly decoded image with one reference for the caller: frame 0 for
    // GIF, ICO and CUR files, the rendered picture for metafiles. Null when
    // nothing was detected or the decoder fails.
    virtual KwImage* GetImage();
    // GIF files only: the whole group with one reference for the caller.
    virtual KwImageGroup* GetImageGroup();
    // Sets the format and returns 1, or returns 0 leaving it as it was.
    virtual int DetectFormat(KwString path);

    int GetFormat() override;
    // Gives every sink an image of pixel type 3001 holding the file's bytes,
    // each read afresh; returns the number of sinks served.
    int Push() override;
    void Notify(int code) override;

protected:
    int format;
    KwString path;
};

} // namespace KwSDK

#endif
