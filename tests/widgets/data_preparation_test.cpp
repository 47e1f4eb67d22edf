/*
 * Checks DataPreparation, which runs the steps given to its constructor at most once. start runs
 * them on another thread, while wait blocks until they are done, or runs them on the calling
 * thread if nobody started them. Whatever the steps throw is rethrown by every later wait.
 * waitIfStarted waits only for steps already started.
 */
#include "main/data_preparation.h"
#include "utils/async.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using qb::DataPreparation;

TEST(DataPreparation, StartedStepsRunOnceOnTheirOwnThreadAndAreDoneWhenWaitReturns)
{
    // Atomic because the steps write it on another thread.
    std::atomic<int> runs = 0;
    std::thread::id ranOn;
    DataPreparation preparation([&] {
        ranOn = std::this_thread::get_id();
        ++runs;
    });
    preparation.start();
    // A second start must not run the steps again.
    preparation.start();
    preparation.wait();
    EXPECT_EQ(runs, 1);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    preparation.wait();
    EXPECT_EQ(runs, 1);
}

TEST(DataPreparation, WhatTheStepsThrowReachesEveryWait)
{
    DataPreparation preparation(
        [] { throw qb::Error(QStringLiteral("Cannot create the support folder /x")); });
    preparation.start();
    for (int i = 0; i < 2; ++i) {
        try {
            preparation.wait();
            // Reached only if wait returns instead of throwing.
            ADD_FAILURE() << "wait() returned although the steps failed";
        } catch (const qb::Error& e) {
            EXPECT_STREQ(e.what(), "Cannot create the support folder /x");
        }
    }
}

TEST(DataPreparation, StepsNeverStartedRunInWaitAndNotAgainAfterwards)
{
    int runs = 0;
    std::thread::id ranOn;
    DataPreparation preparation([&] {
        ranOn = std::this_thread::get_id();
        ++runs;
    });
    preparation.wait();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    preparation.start();
    preparation.wait();
    EXPECT_EQ(runs, 1);
}

TEST(DataPreparation, WaitIfStartedAwaitsStartedStepsAndLeavesOthersUnrun)
{
    std::atomic<int> runs = 0;
    DataPreparation idle([&] { ++runs; });
    idle.waitIfStarted();
    EXPECT_EQ(runs, 0) << "steps nobody started are not run";

    std::atomic<bool> release = false;
    std::atomic<bool> finished = false;
    DataPreparation started([&] {
        // The steps spin until released, so they cannot have finished before waitIfStarted is
        // called.
        while (!release) {
            std::this_thread::yield();
        }
        finished = true;
    });
    started.start();
    std::thread releaser([&] { release = true; });
    started.waitIfStarted();
    EXPECT_TRUE(finished) << "returned before the steps were done";
    releaser.join();
}
