// The scene viewer on the virtual clock: what it presents while a piece waits for keys, and the
// menus' dropped files shown through it.
#include "app/scene_viewer.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/video_frame.h"
#include "program/shell/program_state.h"
#include "program/shell/shell.h"
#include "step_frontend.h"
#include "temp_directory.h"

namespace lvn {
namespace {

// Scripted steps, recording every picture presented.
class RecordingFrontEnd : public testing::StepFrontEnd {
 public:
  // Only frames shown while a scene view is up are recorded, both as pixels and as cells, in the
  // blink phase the machine is in.
  void present(const Machine& m) override {
    const SceneView* view = sceneView();
    if (view == nullptr) return;
    presented.push_back(view->pixelsAt(blinkPhaseVisible(m)));
    presentedCells.push_back(view->cellsAt(blinkPhaseVisible(m)));
  }

  // Queues one empty step per frame to wait.
  void waitFrames(int frames) {
    for (int i = 0; i < frames; ++i) steps.push_back([] {});
  }
  // A tap is two steps: the press, then the release on the next step.
  void tap(std::uint8_t scanCode, std::uint8_t character) {
    steps.push_back([=] { keyboardControllerInput(KeyEvent{scanCode, false, character, true}); });
    steps.push_back([=] { keyboardControllerInput(KeyEvent{scanCode, false, character, false}); });
  }

  std::vector<std::vector<std::uint32_t>> presented;
  std::vector<VideoFrame> presentedCells;
};

class SceneViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // State is reset before the front end is attached, and the front end is detached before the
    // final reset, so no test sees another's machine or document.
    resetProgramState();
    attachFrontEnd(&frontEnd_);
  }
  void TearDown() override {
    attachFrontEnd(nullptr);
    resetProgramState();
  }
  testing::TemporaryDirectory directory_;
  RecordingFrontEnd frontEnd_;
};

struct BlinkCase {
  const char* name;
  const char* art;
  bool blinks;
};

// googletest calls this to print the parameter, so failures name the case rather than dump its
// bytes.
void PrintTo(const BlinkCase& c, std::ostream* out) {
  *out << c.name;
}

class SceneViewerBlinkTest : public SceneViewerTest,
                             public ::testing::WithParamInterface<BlinkCase> {};

// Three blink halves pass while the piece waits for Enter.
TEST_P(SceneViewerBlinkTest, BlinkingCellsAlternateAndStillPiecesStayStill) {
  std::ofstream("piece.ans", std::ios::binary) << GetParam().art;
  std::vector<ScenePiece> pieces;
  ASSERT_TRUE(loadScenePieces({"piece.ans"}, pieces));
  // Three blink halves of frames pass, then Enter; the viewer is expected to return 0.
  frontEnd_.waitFrames(3 * kBlinkHalfPeriodFrames);
  frontEnd_.tap(kScanEnter, 13);
  EXPECT_EQ(viewScenePieces(frontEnd_, pieces, 0), 0);

  // Identical pictures collapse in the set, leaving the number of distinct looks.
  const std::set<std::vector<std::uint32_t>> pictures(frontEnd_.presented.begin(),
                                                      frontEnd_.presented.end());
  ASSERT_FALSE(pictures.empty());
  if (!GetParam().blinks) {
    EXPECT_EQ(pictures.size(), 1u) << "a piece with nothing blinking changed on its own";
    return;
  }
  EXPECT_EQ(pictures.size(), 2u) << "the blinking glyphs never went away, or more changed";
  EXPECT_GE(frontEnd_.presented.size(), 3u) << "each half of the blink is presented";
  // A character display hides the same glyph: its foreground becomes its background.
  std::set<std::uint32_t> foregrounds;
  // In the art the plain a comes first and the blinking b second, so cell (0, 1) must show two
  // foregrounds while (0, 0) never hides.
  for (const VideoFrame& frame : frontEnd_.presentedCells) {
    foregrounds.insert(frame.at(0, 1).foreground);
    EXPECT_NE(frame.at(0, 0).foreground, frame.at(0, 0).background) << "a still cell blinked";
  }
  EXPECT_EQ(foregrounds.size(), 2u);
}

// The IceColours case puts ESC[?33h before the same blink code and expects a still picture.
INSTANTIATE_TEST_SUITE_P(Pieces, SceneViewerBlinkTest,
                         ::testing::Values(BlinkCase{"Blink", "a\x1b[5;33;44mb\x1b[0m\r\n", true},
                                           BlinkCase{"NoBlink", "ab\r\n", false},
                                           BlinkCase{"IceColours",
                                                     "\x1b[?33ha\x1b[5;33;44mb\x1b[0m\r\n", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SceneViewerTest, ADroppedFileShowsAsSceneArtAndABadOneShowsNothing) {
  std::ofstream("dropped.ans", std::ios::binary) << "\x1b[1;33mdropped\x1b[0m\r\n";
  // droppedSceneViewer returns a callable that shows one dropped file; here Esc ends it.
  const auto viewer = droppedSceneViewer(frontEnd_, 0);
  frontEnd_.waitFrames(2);
  frontEnd_.tap(kScanEsc, 27);
  viewer("dropped.ans");
  ASSERT_FALSE(frontEnd_.presented.empty());
  // 640 by 400 is 256000 pixels: the full screen, whatever the art's own extent.
  EXPECT_EQ(frontEnd_.presented.back().size(), 640u * 400) << "not the piece's own size";
  EXPECT_EQ(frontEnd_.sceneView(), nullptr) << "the machine's screen did not come back";

  frontEnd_.presented.clear();
  // A file that cannot be loaded shows nothing at all.
  viewer("missing.ans");
  EXPECT_TRUE(frontEnd_.presented.empty());
}

TEST_F(SceneViewerTest, AFileDroppedWhileAPieceIsShownComesInBetween) {
  std::ofstream("first.ans", std::ios::binary) << "first\r\n";
  std::ofstream("second.ans", std::ios::binary) << "\x1b[1;33msecond\x1b[0m\r\n";
  std::vector<ScenePiece> pieces;
  ASSERT_TRUE(loadScenePieces({"first.ans"}, pieces));
  std::vector<std::string> shown;
  auto showing = [&shown] {
    std::string text;
    // Video memory holds character and attribute bytes in pairs, so every even byte is a
    // character; six of them cover the longer word.
    for (int i = 0; i < 6; ++i) text += static_cast<char>(videoMemoryView()[2 * i]);
    shown.push_back(text);
  };
  // While first is on screen, this step records it, drops second and presses the wake scan code.
  frontEnd_.steps.push_back([&] {
    showing();
    dropFile("second.ans");
    keyboardControllerInput(KeyEvent{kWakeScanCode, false, 0, true});
  });
  frontEnd_.waitFrames(2);
  frontEnd_.steps.push_back(showing);
  frontEnd_.tap(kScanEsc, 27);
  frontEnd_.waitFrames(2);
  frontEnd_.steps.push_back(showing);
  frontEnd_.tap(kScanEsc, 27);
  EXPECT_EQ(viewScenePieces(frontEnd_, pieces, 0), 0);
  // The dropped file shows in between, then the first piece comes back after its Esc.
  EXPECT_EQ(shown, (std::vector<std::string>{"first ", "second", "first "}));
}

}  // namespace
}  // namespace lvn
