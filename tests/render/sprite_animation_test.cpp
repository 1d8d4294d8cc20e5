// The animation step: frame sequences for every combination of loop,
// ping-pong and "reverese", timing by fps and delay.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/globals.h"
#include "engine/render/animation.h"

using namespace KSM;

namespace {

// A three-frame strip (grid 3 x 1) with the given flags and fps.
struct Strip {
  pugi::xml_document doc;
  G_ANIMATION anim;

  Strip(bool loop, bool pingPong, bool reverese, int fps = 1, int frames = 3) {
    const std::string xml = "<S><ANIMATION grid='" + std::to_string(frames) + " 1' frames='" +
                            std::to_string(frames) + "' fps='" + std::to_string(fps) + "' loop='" +
                            (loop ? "1" : "0") + "' ping_pong='" + (pingPong ? "1" : "0") + "' reverese='" +
                            (reverese ? "1" : "0") + "'/></S>";
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    EXPECT_TRUE(anim.LoadFromXml(doc.document_element()));
  }

  // The cell the texture coordinates show.
  int Shown() const {
    float r[4];
    anim.GetTexel(r);
    return static_cast<int>(std::lround(r[0] * anim.GetFrameCount()));
  }
};

}  // namespace

TEST(SpriteAnimation, FrameSequencesByFlags) {
  struct Case {
    bool loop, pingPong, reverese;
    std::vector<int> shown;  // after Play, then after each tick
    bool playingAtEnd;
  };
  const Case cases[] = {
      // Defaults: round and round.
      {true, false, true, {0, 0, 1, 2, 0, 1, 2, 0}, true},
      // Once, then it stays on the last frame.
      {false, false, true, {0, 0, 1, 2, 2, 2, 2, 2}, false},
      // Ping-pong with loop: there and back for ever.
      {true, true, true, {0, 0, 1, 2, 1, 0, 1, 2}, true},
      // Ping-pong without loop: there and back once, then frame 0.
      {false, true, true, {0, 0, 1, 2, 1, 0, 0, 0}, false},
      // No flag: starts at the last frame and folds through for ever.
      {false, false, false, {2, 2, 0, 1, 2, 0, 1, 2}, true},
      {true, false, false, {2, 2, 0, 1, 2, 0, 1, 2}, true},
      // Ping-pong alone stops at once past the end.
      {false, true, false, {2, 2, 2, 2, 2, 2, 2, 2}, false},
      {true, true, false, {2, 2, 1, 0, 1, 2, 1, 0}, true},
  };
  for (const Case& c : cases) {
    Strip s(c.loop, c.pingPong, c.reverese);
    s.anim.Play();
    std::vector<int> shown{s.Shown()};
    for (size_t i = 1; i < c.shown.size(); ++i) {
      s.anim.Update(2.0f);
      shown.push_back(s.Shown());
    }
    EXPECT_EQ(shown, c.shown) << "loop " << c.loop << " ping_pong " << c.pingPong << " reverese " << c.reverese;
    EXPECT_EQ(s.anim.IsPlaying(), c.playingAtEnd)
        << "loop " << c.loop << " ping_pong " << c.pingPong << " reverese " << c.reverese;
  }
}

TEST(SpriteAnimation, StepsOnlyWhenTheAccumulatorPassesOne) {
  Strip s(true, false, true, 4, 4);
  s.anim.Play();
  // 4 fps at 0.25 s: exactly 1.0 after the first tick (no step), 2.0 after the second.
  const int expected[] = {0, 1, 0, 1, 0, 1};
  for (int e : expected) EXPECT_EQ(s.anim.Update(0.25f), e);
  EXPECT_EQ(s.anim.Update(0.0f), 0);
  s.anim.Stop();
  EXPECT_EQ(s.anim.Update(10.0f), 0);
  EXPECT_FALSE(s.anim.IsPlaying());
}

TEST(SpriteAnimation, DelayHoldsTheStartAndTheWholeTickCounts) {
  Strip s(true, false, true, 1, 3);
  s.anim.Play(1.0f);
  EXPECT_EQ(s.anim.Update(0.5f), 0);  // delay 0.5 left
  EXPECT_EQ(s.anim.Update(0.5f), 0);  // delay used up, accumulator 0.5
  EXPECT_EQ(s.anim.Update(0.6f), 1);  // accumulator 1.1
  EXPECT_EQ(s.anim.GetCurrentFrame(), 1);
}

TEST(SpriteAnimation, UpdateReadsTheFrameTimeGlobal) {
  Strip s(true, false, true, 1, 3);
  s.anim.Play();
  const float saved = gFrameTime;
  gFrameTime = 2.0f;
  EXPECT_EQ(s.anim.Update(), 1);
  gFrameTime = 0.0f;
  EXPECT_EQ(s.anim.Update(), 0);
  gFrameTime = saved;
}

TEST(SpriteAnimation, PlayRestartsAStoppedAnimation) {
  Strip s(false, false, true);
  s.anim.Play();
  for (int i = 0; i < 5; ++i) s.anim.Update(2.0f);
  ASSERT_FALSE(s.anim.IsPlaying());
  s.anim.Play();
  EXPECT_TRUE(s.anim.IsPlaying());
  EXPECT_EQ(s.anim.GetCurrentFrame(), 0);
  EXPECT_EQ(s.anim.GetStep(), 1);
  EXPECT_EQ(s.Shown(), 0);
}

TEST(SpriteAnimation, OneFrameStripsNeverDivideByZero) {
  for (bool pingPong : {false, true}) {
    Strip s(true, pingPong, true, 1, 1);
    s.anim.Play();
    for (int i = 0; i < 6; ++i) s.anim.Update(2.0f);
    EXPECT_EQ(s.Shown(), 0);
  }
}
