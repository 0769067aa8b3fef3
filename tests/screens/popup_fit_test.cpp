#include "screens/popup_fit.h"

#include <gtest/gtest.h>

#include "screens/popup_shell.h"
#include "screens_fixture.h"

namespace db {
namespace {

class PopupFitTest : public testing::ScreensTest {};

// The panel keeps clear of the bottom strip and inside the screen on every shape, and is never enlarged.
TEST_F(PopupFitTest, APanelStaysAboveTheBannerStripAndInsideTheScreenOnEveryShape) {
  struct Shape {
    int w, h;
  };
  for (Shape s : {Shape{1080, 1920}, Shape{1536, 2048}, Shape{1920, 1080}, Shape{1280, 600}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    Screen::SetResolution(s.w, s.h);
    PopupShell shell = PopupShell::Build(scene(), canvas, "Popup", {960.0f, 840.0f}, "TITLE", nullptr, nullptr);
    shell.KeepInView(150.0f);
    Frames(1);
    const float k = canvas->GetComponent<Canvas>()->scaleFactor();
    const auto corners = shell.panelRect->ScreenCorners();  // bottom-left, top-left, top-right, bottom-right
    EXPECT_GE(corners[0].y, 150.0f * k - 0.5f);
    EXPECT_LE(corners[1].y, static_cast<float>(s.h) + 0.5f);
    EXPECT_GE(corners[0].x, -0.5f);
    EXPECT_LE(corners[2].x, static_cast<float>(s.w) + 0.5f);
    EXPECT_LE(shell.panel->transform().localScale.x, 1.0f);
    scene().DestroyImmediate(shell.root);
  }
}

}  // namespace
}  // namespace db
