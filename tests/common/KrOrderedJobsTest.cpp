// Jobs on threads of their own, handed back in the order given.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "common/context/KrOrderedJobs.h"

namespace {

// Spins for `spins` rounds, then notes which thread ran it and that it ran.
class CountJob : public KrOrderedJobs::Job {
 public:
  CountJob(int32_t tag, int32_t spins, std::atomic<int32_t>* runs)
      : tag(tag), m_spins(spins), m_runs(runs) {}
  void run() override {
    uint64_t v = static_cast<uint64_t>(tag);
    for (int32_t i = 0; i < m_spins; ++i) v = v * 6364136223846793005ull + 1442695040888963407ull;
    sink = v;
    ranOn = std::this_thread::get_id();
    ++ran;
    m_runs->fetch_add(1);
  }
  const int32_t tag;
  int32_t ran = 0;
  uint64_t sink = 0;
  std::thread::id ranOn;

 private:
  const int32_t m_spins;
  std::atomic<int32_t>* m_runs;
};

// A job that waits until it is let go: it holds a thread busy.
class GateJob : public KrOrderedJobs::Job {
 public:
  explicit GateJob(std::atomic<bool>* open) : m_open(open) {}
  void run() override {
    while (!m_open->load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    ++ran;
  }
  int32_t ran = 0;

 private:
  std::atomic<bool>* m_open;
};

TEST(KrOrderedJobsTest, JobsComeBackInTheirOrderEachRunOnce) {
  for (int32_t threads : {0, 1, 4}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    std::atomic<int32_t> runs{0};
    KrOrderedJobs jobs(threads, 16, size_t{1} << 30);
    EXPECT_EQ(jobs.threads(), threads);
    std::vector<int32_t> back;
    for (int32_t i = 0; i < 200; ++i) {
      // Long and short jobs mixed, so that later ones often finish first;
      // every fifth only keeps its place.
      const bool ready = i % 5 == 4;
      while (jobs.full()) {
        auto job = jobs.pop();
        back.push_back(static_cast<CountJob*>(job.get())->tag);
      }
      jobs.push(std::make_unique<CountJob>(i, i % 7 == 0 ? 20000 : 10, &runs), 1, ready);
      while (jobs.frontDone()) {
        auto job = jobs.pop();
        auto* count = static_cast<CountJob*>(job.get());
        EXPECT_EQ(count->ran, count->tag % 5 == 4 ? 0 : 1) << count->tag;
        back.push_back(count->tag);
      }
    }
    while (!jobs.empty()) back.push_back(static_cast<CountJob*>(jobs.pop().get())->tag);
    ASSERT_EQ(back.size(), 200u);
    for (int32_t i = 0; i < 200; ++i) EXPECT_EQ(back[i], i);
    EXPECT_EQ(runs.load(), 160);
  }
}

TEST(KrOrderedJobsTest, AtMostTheBoundWaitsAndOneJobAlwaysMay) {
  std::atomic<int32_t> runs{0};
  KrOrderedJobs byCount(2, 3, size_t{1} << 30);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(byCount.full()) << i;
    byCount.push(std::make_unique<CountJob>(i, 10, &runs), 1);
  }
  EXPECT_TRUE(byCount.full());
  EXPECT_EQ(static_cast<CountJob*>(byCount.pop().get())->tag, 0);
  EXPECT_FALSE(byCount.full());
  KrOrderedJobs byBytes(2, 100, 10);
  byBytes.push(std::make_unique<CountJob>(7, 10, &runs), 1000);
  EXPECT_TRUE(byBytes.full());
  auto job = byBytes.pop();
  EXPECT_EQ(static_cast<CountJob*>(job.get())->ran, 1);
  EXPECT_TRUE(byBytes.empty());
  EXPECT_EQ(byBytes.pop(), nullptr);
}

TEST(KrOrderedJobsTest, JobsNotTakenWhenTheQueueGoesAreDroppedUnrun) {
  std::atomic<bool> open{false};
  std::atomic<int32_t> runs{0};
  std::thread opener;
  {
    KrOrderedJobs jobs(1, 8, size_t{1} << 30);
    jobs.push(std::make_unique<GateJob>(&open), 1);
    jobs.push(std::make_unique<CountJob>(1, 10, &runs), 1);
    // The thread holds the gate until the queue is going.
    opener = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      open = true;
    });
  }
  opener.join();
  EXPECT_EQ(runs.load(), 0);
}

}  // namespace
