/*
 * Checks platform::Failure: each FailureKind's number and description, that no two kinds share a
 * number, that Fail throws with a detail appended to the description, and how FailureFromErrno
 * turns system error codes into numbers with the path in the description.
 */
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

using platform::Failure;
using platform::FailureKind;

TEST(Failure, kindsWithTheirNumbers_describeAsShownInBoxes) {
    // Each row pairs a kind with the number and description that a Failure built from that kind
    // alone must report; the description is also printed when a number differs.
    struct Case {
        FailureKind kind;
        int number;
        const char* description;
    };
    const Case cases[] = {
        {FailureKind::Overflow, 6, "Overflow"},
        {FailureKind::SubscriptOutOfRange, 9, "Subscript out of range"},
        {FailureKind::TypeMismatch, 13, "Type mismatch"},
        {FailureKind::BadFileNameOrNumber, 52, "Bad file name or number"},
        {FailureKind::InputPastEnd, 62, "Input past end of file"},
        {FailureKind::DeviceUnavailable, 68, "Device unavailable"},
        {FailureKind::LinkOnIPod, 77, "a link on the iPod"},
        {FailureKind::NotRegularFile, 78, "not a regular file"},
        {FailureKind::ObjectNotSet, 91, "Object variable or With block variable not set"},
        {FailureKind::LinkNoResponse, 282, "No foreign application responded to a DDE initiate"},
        {FailureKind::LinkNotOpen, 294, "No DDE conversation is open"},
        {FailureKind::InvalidPropertyValue, 380, "Invalid property value"},
    };
    for (const auto& c : cases) {
        const Failure failure(c.kind);
        EXPECT_EQ(failure.Number(), c.number) << c.description;
        EXPECT_STREQ(failure.Description(), c.description);
    }
}

TEST(Failure, everyKind_hasItsOwnNumber) {
    std::set<int> numbers;
    // The loop casts every integer from zero to NotSupported's value to a kind, so it holds only
    // while the kinds run without gaps from zero and NotSupported stays last; a repeated number
    // makes insert return false.
    const int last = static_cast<int>(FailureKind::NotSupported);
    for (int k = 0; k <= last; ++k) {
        EXPECT_TRUE(numbers.insert(platform::FailureNumber(static_cast<FailureKind>(k))).second)
            << "kind " << k;
    }
}

TEST(Failure, failWithDetail_appendsItAfterTheDescription) {
    try {
        platform::Fail(FailureKind::PathFileAccess, "/x/y.txt");
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.Number(), 75);
        EXPECT_STREQ(failure.Description(), "Path/File access error: /x/y.txt");
    }
}

TEST(Failure, fromErrno_mapsSystemErrorsToTheirKinds) {
    // Several errors share a number: EACCES and EROFS both give 70, and EISDIR and EINVAL both
    // give 75; in every case the path follows ": " in the description.
    const std::pair<int, int> cases[] = {{ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EROFS, 70},
                                         {ENOSPC, 61}, {EIO, 68},     {EISDIR, 75}, {EINVAL, 75}};
    for (const auto& [err, number] : cases) {
        const Failure failure = platform::FailureFromErrno(err, "/p");
        EXPECT_EQ(failure.Number(), number) << "errno " << err;
        EXPECT_NE(std::string(failure.Description()).find(": /p"), std::string::npos);
    }
}
