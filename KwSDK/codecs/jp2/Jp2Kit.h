// The JPEG 2000 engine as the two decoders see it: a code-stream read from a
// byte source, its component geometry, and its tiles handed out line by line
// per component. Built over OpenJPEG, whose tile decoder already undoes the
// component (YCC) transform and the level shift; lines come back with the
// level shift taken off again, as signed integers of the component's
// precision, for reversible and irreversible code-streams alike.
#ifndef KWSDK_CODECS_JP2_JP2KIT_H
#define KWSDK_CODECS_JP2_JP2KIT_H

#include <stdint.h>

struct opj_image;

// Where the code-stream bytes come from.
class Jp2CompressedSource {
public:
    virtual ~Jp2CompressedSource() {}
    virtual bool Close() = 0;
    // Up to n bytes; 0 at the end or on a failure.
    virtual int Read(unsigned char* buffer, int n) = 0;
    // Bytes from the current position to the end of the code-stream.
    virtual uint64_t Length() = 0;
    // Moves to a byte offset from the start of the code-stream. OpenJPEG
    // looks ahead for tile-parts whose count the tile header leaves open.
    virtual bool Seek(uint64_t position) = 0;
};

struct Jp2Dims {
    int x;
    int y;
    int width;
    int height;
};

class Jp2Tile;

class Jp2Codestream {
public:
    Jp2Codestream();
    ~Jp2Codestream();

    // Reads the main header. Strict (fussy) parsing refuses a code-stream
    // that is cut short instead of decoding what is there.
    bool Create(Jp2CompressedSource* source, bool fussy);
    void Destroy();

    int GetNumComponents() const;
    // Position and size of a component at full resolution.
    bool GetDims(int component, Jp2Dims* dims) const;
    // Tiles then expose only the first n components.
    void ApplyInputRestrictions(int components);
    int GetTileCount() const;
    // The next tile in code-stream order, decoded; false at the end of the
    // code-stream or on an error (then GetError is not empty).
    bool OpenNextTile(Jp2Tile* tile);

    const char* GetError() const { return message; }

private:
    bool Failed(const char* text);

    Jp2CompressedSource* source;
    // OpenJPEG's stream and codec handles.
    void* stream;
    void* codec;
    opj_image* image;
    int components;
    int tileCount;
    char message[256];
};

class Jp2Tile {
public:
    Jp2Tile();
    ~Jp2Tile();

    int GetNumComponents() const { return components; }
    bool GetDims(int component, Jp2Dims* dims) const;
    int GetBitDepth(int component) const;
    // Copies the next line of the component; the first call gives line 0.
    void PullLine(int component, int32_t* line);
    void Close();

private:
    friend class Jp2Codestream;

    struct Plane {
        Jp2Dims dims;
        int precision;
        int sampleBytes;
        int isSigned;
        int nextLine;
        const unsigned char* data;
    };
    static const int MAX_PLANES = 3;

    unsigned char* data;
    uint32_t capacity;
    int components;
    Plane planes[MAX_PLANES];
};

#endif
