#include "platform/base/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Jobs of uneven length finish out of order; each is waited for by its
// number and its result is there, whatever ran first.
TEST(OrderedWork, EachJobIsWaitedForByItsNumberWhateverFinishedFirst) {
  constexpr int kJobs = 200;
  std::vector<int> result(kJobs, -1);
  std::vector<std::thread::id> ran_on(kJobs);
  OrderedWork work(4);
  std::vector<std::size_t> numbers;
  for (int i = 0; i < kJobs; ++i) {
    numbers.push_back(work.give([&, i] {
      if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
      result[static_cast<std::size_t>(i)] = i * i;
      ran_on[static_cast<std::size_t>(i)] = std::this_thread::get_id();
    }));
  }
  for (int i = 0; i < kJobs; ++i) {
    EXPECT_EQ(numbers[static_cast<std::size_t>(i)], static_cast<std::size_t>(i));
    work.wait_for(numbers[static_cast<std::size_t>(i)]);
    EXPECT_EQ(result[static_cast<std::size_t>(i)], i * i) << i;
    EXPECT_NE(ran_on[static_cast<std::size_t>(i)], std::this_thread::get_id()) << i;
  }
}

TEST(OrderedWork, WhatAJobThrowsIsThrownToItsWaiterOnly) {
  for (unsigned threads : {0u, 3u}) {
    OrderedWork work(threads);
    std::atomic<int> ran{0};
    const std::size_t before = work.give([&] { ++ran; });
    const std::size_t failing = work.give([] { throw std::runtime_error("disk full"); });
    const std::size_t after = work.give([&] { ++ran; });
    work.wait_for(before);
    EXPECT_THROW(work.wait_for(failing), std::runtime_error) << threads;
    work.wait_for(after);
    EXPECT_EQ(ran.load(), 2) << threads;
  }
}

TEST(OrderedWork, WithoutThreadsAJobRunsAsItIsGiven) {
  OrderedWork work(0);
  std::thread::id ran_on;
  const std::size_t n = work.give([&] { ran_on = std::this_thread::get_id(); });
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  work.wait_for(n);
}

// An end while jobs wait (the giver's error) drops what no thread has
// begun and waits for what is under way, which may still use its data.
TEST(OrderedWork, AnEndWaitsForTheJobsUnderWayAndDropsTheRest) {
  std::atomic<int> finished{0};
  std::atomic<bool> started{false};
  {
    OrderedWork work(2);
    for (int i = 0; i < 50; ++i) {
      work.give([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++finished;
      });
    }
    while (!started) std::this_thread::yield();
  }
  // Nothing runs after the end, what was begun was finished, and the jobs
  // still waiting (two threads, 20 ms a job) were dropped.
  const int at_end = finished.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(finished.load(), at_end);
  EXPECT_GE(at_end, 1);
  EXPECT_LT(at_end, 50);
}

TEST(OrderedWork, ThreadsOnlyForWorkOfMoreThanOneJob) {
  EXPECT_EQ(OrderedWork::threads_for(0, 8), 0u);
  EXPECT_EQ(OrderedWork::threads_for(1, 8), 0u);
  EXPECT_GE(OrderedWork::threads_for(2, 8), 1u);
  EXPECT_LE(OrderedWork::threads_for(2, 8), 2u);
  EXPECT_LE(OrderedWork::threads_for(1000, 8), 8u);
}

}  // namespace
}  // namespace platform
