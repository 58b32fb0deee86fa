// Where each channel sits in the four compositing types, written out apart
// from the library's code so that the tests check it rather than restate it.
#ifndef TESTS_FOUNDATION_TYPELAYOUTS_H
#define TESTS_FOUNDATION_TYPELAYOUTS_H

#include "foundation/KwImage.h"

namespace images_test {

struct TypeLayout {
    int type, bytes, r, g, b, a; // a == -1: no alpha
};

const TypeLayout kLayouts[] = {
    {KwSDK::IMAGE_TYPE_RGB24, 3, 0, 1, 2, -1},
    {KwSDK::IMAGE_TYPE_ARGB32, 4, 1, 2, 3, 0},
    {KwSDK::IMAGE_TYPE_BGR24, 3, 2, 1, 0, -1},
    {KwSDK::IMAGE_TYPE_BGRA32, 4, 2, 1, 0, 3},
};

} // namespace images_test

#endif
