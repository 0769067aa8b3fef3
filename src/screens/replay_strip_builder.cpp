/*
 * Lays out the replay overlay on its own canvas: a strip with a title, speed buttons and a stop
 * button, and a separate message panel. Nothing here listens for presses; the buttons go back as
 * rectangles in the returned ReplayStrip, for its holder to test against. The strip and the
 * message panel are switched off one by one and the root is not, so either can be shown alone.
 */
#include "screens/replay_strip_builder.h"

#include <string>

#include "screens/ui_factory.h"

namespace db {

namespace {

constexpr int kSortingOrder = 160;  // over the ad cards and the panels
constexpr Rgba kStripColour = Hex(0x20232B, 0.82f);
constexpr Rgba kButtonColour = Hex(0xFFFFFF, 0.16f);
constexpr Rgba kMarkColour = Hex(0xFFC93C);
constexpr Rgba kLabelColour = Hex(0xFFFFFF);

Image* Plain(GameObject* obj, Rgba colour) {
  Image* img = obj->AddComponent<Image>();
  img->color = colour;
  // Keeps these images out of pointer hits, as no button component sits on them.
  img->raycastTarget = false;
  return img;
}

}  // namespace

ReplayStrip BuildReplayStrip(Scene& scene, const std::array<int, 3>& speeds) {
  ReplayStrip out;
  GameObject* root = CreateUIObject(scene, "ReplayCanvas");
  root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;

  GameObject* strip = Element(scene, "ReplayStrip", root, {0.5f, 1.0f}, {0.0f, -150.0f}, {1000.0f, 150.0f});
  Plain(strip, kStripColour);
  AddText(Element(scene, "Title", strip, {0.0f, 0.5f}, {170.0f, 0.0f}, {300.0f, 100.0f}), "Time-lapse", 46.0f, true,
          kLabelColour);
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    const std::string name = "ReplaySpeed" + std::to_string(speeds[i]);
    // Offsets run -60, 100 and 260, so buttons 140 wide stand 20 apart.
    GameObject* button =
        Element(scene, name.c_str(), strip, {0.5f, 0.5f}, {-60.0f + 160.0f * static_cast<float>(i), 0.0f}, {140.0f, 110.0f});
    Plain(button, kButtonColour);
    GameObject* mark = Element(scene, "Chosen", button, {0.5f, 0.0f}, {0.0f, 8.0f}, {110.0f, 10.0f});
    Plain(mark, kMarkColour);
    // A speed of 2 reads as 2× here and names its button ReplaySpeed2.
    AddText(Filler(scene, "Label", button), std::to_string(speeds[i]) + "\u00D7", 50.0f, true, kLabelColour);
    // Index i ties a button and its mark to the same entry of speeds.
    out.speedButtons[i] = button->GetComponent<RectTransform>();
    out.speedMarks[i] = mark;
  }
  GameObject* stop = Element(scene, "ReplayStop", strip, {1.0f, 0.5f}, {-80.0f, 0.0f}, {120.0f, 110.0f});
  Plain(stop, kButtonColour);
  AddText(Filler(scene, "Label", stop), "\u2715", 56.0f, true, kLabelColour);
  out.stopButton = stop->GetComponent<RectTransform>();
  strip->SetActive(false);
  out.strip = strip;

  GameObject* panel = Element(scene, "ReplayMessage", root, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 320.0f});
  Plain(panel, kStripColour);
  // The text starts empty and stays reachable through messageText.
  out.messageText = AddText(Element(scene, "Text", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {820.0f, 260.0f}), "", 48.0f,
                            false, kLabelColour);
  panel->SetActive(false);
  out.messagePanel = panel;
  return out;
}

}  // namespace db
