/*
 * Checks a queue with one receiving end and any number of senders, where fetch_all moves the
 * waiting messages onto the end of the caller's vector. The cases cover order, the limit of a
 * bounded mailbox, and who releases a message when one end is gone. The later tests send from
 * several threads, each through its own clone, and join them before the final count. Because
 * fetch_all appends, a test that reuses its vector clears it first when it wants the new messages
 * alone.
 */
#include "engine/core/Mailbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using qrvn_message::Mailbox;
using qrvn_message::MailboxSender;
using qrvn_message::MessageSource;

TEST(Mailbox, emptyFetchLeavesTheVectorAsItWas) {
  auto [mailbox, sender] = Mailbox<int>::unbounded();
  std::vector<int> out{42};
  // The 42 already there must survive, since fetching appends and does not clear.
  mailbox.fetch_all(out);
  EXPECT_EQ(out, std::vector<int>{42});
}

TEST(Mailbox, fetchAppendsInSendOrderThroughTheSourceInterface) {
  auto [mailbox, sender] = Mailbox<int>::unbounded();
  sender.send_unchecked(1);
  sender.send_unchecked(2);
  sender.send_unchecked(3);
  MessageSource<int>& source = mailbox;
  std::vector<int> out{0};
  source.fetch_all(out);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3}));
  source.fetch_all(out);
  EXPECT_EQ(out.size(), 4u) << "a second fetch must not repeat messages";
}

TEST(Mailbox, boundedMailboxDropsTheSurplusAndKeepsTheFirst) {
  auto [mailbox, sender] = Mailbox<int>::bounded(2);
  sender.send_unchecked(1);
  sender.send_unchecked(2);
  // Two places are taken, so this message is dropped and the queued ones stay. The oldest is not
  // pushed out to make room.
  sender.send_unchecked(3);
  std::vector<int> out;
  mailbox.fetch_all(out);
  EXPECT_EQ(out, (std::vector<int>{1, 2}));
  // Draining frees the room again.
  sender.send_unchecked(4);
  out.clear();
  mailbox.fetch_all(out);
  EXPECT_EQ(out, std::vector<int>{4});
}

TEST(Mailbox, sendAfterTheMailboxIsGoneReleasesTheMessage) {
  // The pair lives on the heap so that the receiving end can be destroyed in the middle of the
  // test, while the copied sender lives on.
  auto pair = std::make_unique<Mailbox<std::shared_ptr<int>>::Pair>(Mailbox<std::shared_ptr<int>>::unbounded());
  MailboxSender<std::shared_ptr<int>> sender = pair->second;
  auto queued = std::make_shared<int>(1);
  sender.send_unchecked(queued);
  pair.reset();
  // The queue held a second reference. A count of 1 means that `queued` is the sole owner again.
  EXPECT_EQ(queued.use_count(), 1) << "messages still queued are released with the receiving end";
  auto late = std::make_shared<int>(2);
  sender.send_unchecked(late);
  EXPECT_EQ(late.use_count(), 1) << "a late message must be released, not kept";
}

TEST(Mailbox, messagesOutliveTheirSenders) {
  auto [mailbox, sender] = Mailbox<std::string>::unbounded();
  {
    // Moves the sender into the inner scope, so it is destroyed before the first fetch.
    auto gone = std::move(sender);
    gone.send_unchecked("left behind");
  }
  std::vector<std::string> out;
  mailbox.fetch_all(out);
  EXPECT_EQ(out, std::vector<std::string>{"left behind"});
  mailbox.fetch_all(out);
  EXPECT_EQ(out.size(), 1u);
}

// A unique_ptr cannot be copied, so this would not compile if sending, queueing or fetching made a
// copy.
TEST(Mailbox, moveOnlyMessagesPassThrough) {
  auto [mailbox, sender] = Mailbox<std::unique_ptr<std::string>>::bounded(4);
  sender.send_unchecked(std::make_unique<std::string>("note on"));
  std::vector<std::unique_ptr<std::string>> out;
  mailbox.fetch_all(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(*out[0], "note on");
}

TEST(Mailbox, clonesFeedTheSameMailbox) {
  auto [mailbox, sender] = Mailbox<int>::unbounded();
  MailboxSender<int> clone = sender.clone();
  MailboxSender<int> another = mailbox.sender();
  sender.send_unchecked(1);
  clone.send_unchecked(2);
  another.send_unchecked(3);
  std::vector<int> out;
  mailbox.fetch_all(out);
  EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
}

// Sends that follow one another across threads arrive in that order.
TEST(Mailbox, drainOrderFollowsSendOrderAcrossThreads) {
  auto [mailbox, sender] = Mailbox<int>::unbounded();
  for (int i = 0; i < 50; ++i) {
    // Each thread is joined before the next starts, which puts the sends in one definite order, 0
    // to 49, although each comes from a different thread.
    std::thread([s = sender.clone(), i] { s.send_unchecked(i); }).join();
  }
  std::vector<int> out;
  mailbox.fetch_all(out);
  ASSERT_EQ(out.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(out[i], i);
  }
}

TEST(Mailbox, concurrentProducersLoseNothingAndKeepTheirOwnOrder) {
  constexpr int kProducers = 4;
  constexpr int kEach = 5000;
  auto [mailbox, sender] = Mailbox<std::pair<int, int>>::unbounded();
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([s = sender.clone(), p] {
      for (int i = 0; i < kEach; ++i) s.send_unchecked({p, i});
    });
  }
  std::vector<std::pair<int, int>> out;
  // next[p] is the number expected next from producer p, and so also the count received from it so
  // far.
  std::vector<int> next(kProducers, 0);
  auto check = [&] {
    for (const auto& [p, i] : out) {
      // A failed ASSERT leaves just this lambda, so the loop below has to ask HasFatalFailure
      // itself.
      ASSERT_EQ(i, next[p]) << "producer " << p << " out of order";
      ++next[p];
    }
    out.clear();
  };
  // Fetches while the producers are still sending, until each has delivered its 5000 messages.
  while (std::find_if(next.begin(), next.end(), [](int n) { return n < kEach; }) != next.end()) {
    mailbox.fetch_all(out);
    check();
    // Breaks instead of returning, because the producers must still be joined: destroying a
    // joinable std::thread ends the process.
    if (::testing::Test::HasFatalFailure()) break;
  }
  for (auto& t : producers) t.join();
  mailbox.fetch_all(out);
  // Everything expected has arrived by now, so anything left would be a duplicate.
  EXPECT_TRUE(out.empty());
}

TEST(Mailbox, boundedMailboxNeverHoldsMoreThanItsCapacityUnderContention) {
  auto [mailbox, sender] = Mailbox<int>::bounded(100);
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p) {
    producers.emplace_back([s = sender.clone()] {
      for (int i = 0; i < 1000; ++i) s.send_unchecked(i);
    });
  }
  for (auto& t : producers) t.join();
  std::vector<int> out;
  mailbox.fetch_all(out);
  // Nothing is fetched while the 4000 sends run, so exactly the 100 places are filled.
  EXPECT_EQ(out.size(), 100u);
}
