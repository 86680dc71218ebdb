#pragma once
// Base fixture for code that lets the message loop run while it works (file copies, the tag
// reader): loopTurns counts the loop's turns since the test began.
#include "support/FormsTest.h"

#include "platform/forms/EventLoop.h"

namespace tagstest {

class LoopTurnsTest : public testsupport::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        pollerId_ = platform::Loop().AddPoller([this] { ++loopTurns; });
    }
    void TearDown() override {
        platform::Loop().RemovePoller(pollerId_);
        FormsTest::TearDown();
    }

    int loopTurns = 0;

private:
    int pollerId_ = 0;
};

} // namespace tagstest
