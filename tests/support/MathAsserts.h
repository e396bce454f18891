#pragma once
// gtest predicates for vectors and rotations that print both sides on failure.
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

namespace sw::test {

/// Component-wise within `tol`.
inline ::testing::AssertionResult nearVec(const Vector3& actual, const Vector3& expected, float tol) {
    if (approxEqual(actual, expected, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << "), expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << ")";
}

/// The same rotation within `degrees` (q and −q count as equal).
inline ::testing::AssertionResult sameRot(const Quaternion& actual, const Quaternion& expected, float degrees) {
    if (approxEqual(actual, expected, degrees)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z << ", "
                                         << actual.w << "), expected (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ", " << expected.w << "), "
                                         << Quaternion::angle(actual, expected) << " degrees apart";
}

} // namespace sw::test
