#include "platform/fake/recording_window_backend.h"
#include "platform/foreign_window_tracker.h"
#include "platform/window_helper.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

class ForeignWindowTrackerTest : public ::testing::Test
{
protected:
    ForeignWindowTrackerTest() : record(RecordingWindowBackend::install())
    {
        ForeignWindowTracker::instance().reset();
    }
    ~ForeignWindowTrackerTest() override
    {
        ForeignWindowTracker::instance().reset();
        WindowHelper::setOwnWindow(0);
        setWindowBackendFactory({});
    }

    std::shared_ptr<WindowRecord> record;
};

TEST_F(ForeignWindowTrackerTest, KeepsTheLastForeignWindowWhileOursIsInFront)
{
    WindowHelper::setOwnWindow(0x1001);
    record->foreground = 0x2002;
    ForeignWindowTracker::instance().sample();
    record->foreground = 0x1001;
    EXPECT_EQ(ForeignWindowTracker::instance().target(), NativeWindow(0x2002));
}

// The id seen in front before our window existed (an active window left over from a previous run
// on the same display) can be the one our new window gets: it is ours, not a target.
TEST_F(ForeignWindowTrackerTest, AWindowSeenBeforeThatIsOursNowIsNoTarget)
{
    record->foreground = 0x2002;
    ForeignWindowTracker::instance().sample();
    WindowHelper::setOwnWindow(0x2002);
    EXPECT_EQ(ForeignWindowTracker::instance().target(), NativeWindow(0));

    // Another program's window in front afterwards is a target again.
    record->foreground = 0x3003;
    EXPECT_EQ(ForeignWindowTracker::instance().target(), NativeWindow(0x3003));
}

} // namespace
