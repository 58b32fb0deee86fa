// The JP2 file format side of the JPEG 2000 decoders: the box reader, the
// walk that finds the code-stream box behind a valid signature, file type
// and header, and the two byte sources that feed the code-stream to the
// engine (from inside a JP2 file, or a bare code-stream).
#ifndef KWSDK_CODECS_JP2_JP2BOX_H
#define KWSDK_CODECS_JP2_JP2BOX_H

#include "codecs/jp2/Jp2Kit.h"
#include "foundation/KwStream.h"

#include <stdint.h>

// One box being read; big-endian throughout. Reads go through the parent
// box when there is one, else straight to the stream.
class Jp2Box {
public:
    Jp2Box();

    // Starts the next box at the read position. True with IsOpen() false
    // when no box is left; false on a malformed box header.
    bool Open(KwSDK::IKwIOStream* input, Jp2Box* container);
    // Up to n content bytes; -1 on a closed box.
    int Read(void* buffer, int n);
    bool ReadUInt32(uint32_t* value);
    bool ReadUInt16(uint16_t* value);
    bool ReadUInt8(uint8_t* value);
    uint64_t Skip(uint64_t n);
    // Moves a top-level box to a byte offset from the start of its content.
    bool SeekContent(uint64_t offset);
    // True when the box was read to its end; the box is closed either way.
    bool Close();

    bool IsOpen() const { return type != 0; }
    bool IsBounded() const { return bounded; }
    uint32_t GetType() const { return type; }
    uint64_t GetRemaining() const { return remaining; }
    // The message of the last malformed box or bad read, or "".
    const char* GetError() const { return error; }

private:
    int ReadRaw(void* buffer, int n);

    uint32_t type;
    uint64_t length;
    uint64_t remaining;
    bool bounded;
    KwSDK::IKwIOStream* stream;
    Jp2Box* parent;
    const char* error;
    // Stream position and size of the content of a top-level box.
    int contentStart;
    uint64_t contentLength;
};

// What the JP2 header says, validated; the engine decodes from the
// code-stream alone.
struct Jp2Header {
    bool haveImageHeader;
    uint32_t height;
    uint32_t width;
    uint16_t components;
    uint8_t bitsPerComponent;
    bool haveBitsBox;
    bool haveColour;
    bool havePalette;
    bool haveMapping;
    double resolutionX;
    double resolutionY;
};

class Jp2SourceState {
public:
    Jp2SourceState();

    // The box walk: signature, file type, header, then the code-stream
    // box, which is left open for reading.
    bool Open(KwSDK::IKwIOStream* input);

    Jp2Box codestream;
    Jp2Header header;
    KwSDK::IKwIOStream* stream;
    const char* error;

private:
    bool Fail(const char* text);
    bool ReadHeaderBox(Jp2Box* jp2h);
    bool ReadSubBox(Jp2Box* box);
    bool ReadResolution(Jp2Box* box);
};

// The code-stream inside a JP2 file.
class JP2StreamSource : public Jp2CompressedSource {
public:
    JP2StreamSource();
    ~JP2StreamSource() override;

    // Runs the box walk; on success holds a reference on the stream.
    bool Open(KwSDK::IKwIOStream* input);
    bool Close() override;
    int Read(unsigned char* buffer, int n) override;
    uint64_t Length() override;
    bool Seek(uint64_t position) override;
    const char* GetError() const;

private:
    Jp2SourceState* state;
    const char* error;
};

// A bare code-stream.
class JPCStreamSource : public Jp2CompressedSource {
public:
    explicit JPCStreamSource(KwSDK::IKwIOStream* input);
    ~JPCStreamSource() override;

    bool Close() override;
    int Read(unsigned char* buffer, int n) override;
    uint64_t Length() override;
    bool Seek(uint64_t position) override;

private:
    KwSDK::IKwIOStream* stream;
    int base;
};

#endif
