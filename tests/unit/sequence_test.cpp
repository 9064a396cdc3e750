/*
 * Runs coroutine sequences and delayed calls on a component and checks in which frame each one
 * resumes, ends or is dropped. A test starts them on the fixture's runner, steps the scene by
 * sixtieths of a second and compares the trace they leave, where entries carry the frame count at
 * that moment. Since starting, stopping and destroying act at once, their results are often
 * checked without a step in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"

using namespace plat;

namespace {

constexpr double kFrame = 1.0 / 60;

struct Runner : Component {
  std::vector<std::string> trace;

  // The mark is taken by value so that the coroutine keeps its own copy; a reference to the
  // caller's temporary would dangle after the first wait.
  Sequence waitAndMark(double seconds, std::string mark) {
    co_await Wait{seconds};
    trace.push_back(mark + "@" + std::to_string(scene().frameCount()));
  }
  // Logs before it suspends, so frames(3) leaves f0, f1 and f2, and a third resume only ends the
  // loop.
  Sequence frames(int n) {
    for (int i = 0; i < n; ++i) {
      std::string mark(1, 'f');
      trace.push_back(mark += std::to_string(scene().frameCount()));
      co_await NextFrame{};
    }
  }
  Sequence parent() {
    trace.push_back("parent-begins");
    co_await startSequence(waitAndMark(0.05, "child"));
    trace.push_back("parent-after@" + std::to_string(scene().frameCount()));
  }
  Sequence throws() {
    // Puts the throw into a later step, so that the exception comes up while the scene resumes the
    // sequence and not inside startSequence.
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  Scene scene;
  Node* node = scene.createNode("runner");
  Runner* runner = node->addComponent<Runner>();
  void frames(int n) {
    for (int i = 0; i < n; ++i) scene.step(kFrame);
  }
};

TEST_F(SequenceTest, WaitResumesInTheFirstFrameAtOrAfterTheTime) {
  runner->startSequence(runner->waitAndMark(0.1, "a"));  // started at time 0
  // Five frames reach 0.083 s, still short of 0.1; the sixth gets there.
  frames(5);
  EXPECT_TRUE(runner->trace.empty());
  frames(1);  // t = 0.1
  EXPECT_EQ(runner->trace, std::vector<std::string>{"a@6"});
}

TEST_F(SequenceTest, TinyWaitsTakeOneFrameEach) {
  runner->startSequence(runner->waitAndMark(0.001, "a"));
  frames(1);
  EXPECT_EQ(runner->trace, std::vector<std::string>{"a@1"});
}

TEST_F(SequenceTest, StartRunsTheBodyUpToItsFirstWaitAtOnce) {
  runner->startSequence(runner->frames(3));
  EXPECT_EQ(runner->trace, std::vector<std::string>{"f0"});
  frames(3);
  EXPECT_EQ(runner->trace, (std::vector<std::string>{"f0", "f1", "f2"}));
}

TEST_F(SequenceTest, WaitingForAnotherSequenceResumesInTheFrameItEnds) {
  runner->startSequence(runner->parent());
  frames(3);  // 0.05 s
  EXPECT_EQ(runner->trace, (std::vector<std::string>{"parent-begins", "child@3", "parent-after@3"}));
}

TEST_F(SequenceTest, StopOneOrAll) {
  auto h = runner->startSequence(runner->waitAndMark(0.05, "stopped"));
  runner->startSequence(runner->waitAndMark(0.05, "kept"));
  runner->stopSequence(h);
  EXPECT_TRUE(h.done());
  // One frame more than 0.05 s needs, so a sequence that had only been delayed, not stopped, would
  // show in the trace.
  frames(4);
  EXPECT_EQ(runner->trace, std::vector<std::string>{"kept@3"});
  runner->startSequence(runner->waitAndMark(0.05, "late"));
  runner->stopAllSequences();
  frames(4);
  EXPECT_EQ(runner->trace, std::vector<std::string>{"kept@3"});
}

TEST_F(SequenceTest, SequencesEndWithTheirComponentsObject) {
  auto h = runner->startSequence(runner->frames(100));
  frames(2);
  scene.destroy(node);
  EXPECT_TRUE(h.done());
  // The handle is still asked for its state after the component is gone, so it must not depend on
  // the runner.
  frames(2);  // would crash or trace if the frame were still resumed
  SUCCEED();
}

TEST_F(SequenceTest, DeactivatingTheObjectStopsItsSequences) {
  auto h = runner->startSequence(runner->frames(100));
  node->setActive(false);
  EXPECT_TRUE(h.done());
}

TEST_F(SequenceTest, StartingOnAnInactiveObjectIsRefusedWithALogLine) {
  LogCapture log;
  node->setActive(false);
  // The refused start still returns a handle, one that is already done, so callers can use it
  // without a special case.
  auto h = runner->startSequence(runner->frames(3));
  EXPECT_TRUE(h.done());
  EXPECT_TRUE(log.contains("inactive"));
}

TEST_F(SequenceTest, AnExceptionEndsOnlyThatSequence) {
  LogCapture log;
  auto h = runner->startSequence(runner->throws());
  runner->startSequence(runner->waitAndMark(0.05, "other"));
  // The exception is thrown in the first of these steps and must not leave step(), or the other
  // sequence would not reach frame 3.
  frames(3);
  EXPECT_TRUE(h.done());
  EXPECT_TRUE(log.contains("boom"));
  EXPECT_EQ(runner->trace, std::vector<std::string>{"other@3"});
}

TEST_F(SequenceTest, DelayedCallsByNameWithCancellation) {
  std::vector<std::string> calls;
  runner->invoke("a", 0.05, [&] { calls.push_back("a"); });
  runner->invoke("b", 0.02, [&] { calls.push_back("b"); });
  runner->invoke("c", 0.02, [&] { calls.push_back("c"); });
  EXPECT_TRUE(runner->isInvoking("c"));
  runner->cancelInvoke("c");
  EXPECT_FALSE(runner->isInvoking("c"));
  // Time is 0.017 after one frame and 0.033 after two, so b, due at 0.02, runs in the second. The
  // two frames after that pass 0.05 and run a.
  frames(1);
  EXPECT_TRUE(calls.empty());
  frames(1);
  EXPECT_EQ(calls, std::vector<std::string>{"b"});
  frames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"}));
  EXPECT_FALSE(runner->isInvoking("a"));
}

TEST_F(SequenceTest, DelayedCallsEndWithTheirComponent) {
  bool called = false;
  runner->invoke("x", 0.01, [&] { called = true; });
  // Destroyed before any step, while the call is still pending; it would otherwise be due in the
  // first frame.
  scene.destroy(node);
  frames(3);
  EXPECT_FALSE(called);
}

}  // namespace
