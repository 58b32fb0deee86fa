// Checks shared by the decoder tests, reporting the caller's line.
#pragma once

#include "CodecTestData.h"

#include <gtest/gtest.h>

namespace kwtest {

// An input a decoder must refuse. `opens`: the fault lies past the header,
// so the open succeeds and only the decode fails. `reason`: a piece of the
// error text ("" takes any).
struct BadInput {
    const char* name;
    std::string bytes;
    bool opens;
    const char* reason;
};

// Each bad input, in turn on one decoder, ends with `errorCode`, no pixels
// and no properties; after each the decoder still decodes `good` into
// `goodBytes` bytes, so records a failure leaves behind show up. Failures
// name the caller's line and the row.
#define EXPECT_REFUSED_THEN_USABLE(...) ::kwtest::ExpectRefusedThenUsable(__FILE__, __LINE__, __VA_ARGS__)

inline void ExpectRefusedThenUsable(const char* file, int line, KwSDK::KwPixelDecoder* decoder,
                                    const std::vector<BadInput>& rows, int errorCode, const std::string& good,
                                    int goodBytes)
{
    for (size_t i = 0; i < rows.size(); i++) {
        ::testing::ScopedTrace trace(file, line, std::string("row ") + std::to_string(i) + " " + rows[i].name);
        int opened = decoder->OpenMemory(rows[i].bytes.data(), (int)rows[i].bytes.size());
        EXPECT_EQ(rows[i].opens, opened != 0);
        if (opened) {
            EXPECT_EQ(nullptr, decoder->GetBuffer());
        }
        EXPECT_EQ(errorCode, decoder->GetErrorCode());
        std::string text = decoder->GetErrorText(decoder->GetErrorCode());
        EXPECT_NE(std::string::npos, text.find(rows[i].reason)) << text;
        EXPECT_EQ(0, decoder->GetProperties(nullptr));
        ASSERT_TRUE(decoder->OpenMemory(good.data(), (int)good.size()));
        KwSDK::KwBuffer* pixels = decoder->GetBuffer();
        ASSERT_TRUE(pixels);
        EXPECT_EQ(goodBytes, pixels->GetSize());
        pixels->Release();
    }
}

} // namespace kwtest
