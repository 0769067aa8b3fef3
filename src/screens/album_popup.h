// The album panel, opened from the HUD's album button: every finished level and gallery picture, newest
// first, as cards with the picture, what it was (level or gallery picture) with its accuracy, and the day
// it was finished. The list scrolls when it is longer than the panel; without an entry it says how one is
// made. A tap on a card opens the picture large over the panel, with an export button that asks the app
// to write it into the pictures folder (done after the frame; the app shows the outcome in a notice).
// The cards are made again from the album (profile/album.h) each time the panel opens, and laid out again
// in the frame the screen changes size.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"
#include "profile/album.h"

namespace db {

class AlbumPopup : public Component {
 public:
  static constexpr Vec2 kHiddenOffset{0.0f, -220.0f};
  static constexpr float kFadeSeconds = 0.25f;
  static constexpr float kSlideSeconds = 0.45f;
  // The list's inset in the panel (left, bottom, right, top), below the title and the close button.
  static constexpr Vec4 kListInset{40.0f, 40.0f, 40.0f, 180.0f};
  // A card is this many times as tall as it is wide: the picture, then two lines of text.
  static constexpr float kCardAspect = 1.3f;
  static constexpr const char* kEmptyText = "Your finished pictures will be kept here. Finish one to start your album!";

  // ---- set in the scene ----
  Ref<CanvasGroup> canvasGroup;
  Ref<RectTransform> panel;    // slid in; sized for the screen
  Ref<RectTransform> content;  // the scrolled list of cards
  Ref<ScrollRect> scroll;
  Ref<Text> emptyText;
  SpritePtr cardArt;  // a plain square, stretched and tinted
  // The large view of one entry.
  Ref<GameObject> entryView;
  Ref<RectTransform> entryCard;
  Ref<Image> entryImage;
  Ref<Text> entryCaption;
  Ref<Button> exportButton;
  Ref<Button> watchButton;  // shown for an entry with a time-lapse
  Ref<Button> entryCloseButton;
  // The panel's own close button: put away while an entry is shown large, whose card has its own.
  Ref<Button> panelCloseButton;
  // Canvas units along the bottom edge kept free (the ad banner's strip).
  float bottomReserve = 0.0f;

  // ---- maintained by code ----
  bool canClose = false;
  std::vector<AlbumEntry> entries;  // shown, newest first
  std::vector<Ref<Button>> cards;   // one per entry, in the same order
  std::int64_t openEntry = 0;       // the entry shown large, 0 for none
  // Set by the export button, taken by the app after the frame.
  std::optional<std::int64_t> exportRequested;
  // Set in the scene: plays entry `id`'s time-lapse; false with `why` when it cannot.
  std::function<bool(std::int64_t, std::string&)> OnWatch;
  // Why the last watch could not start (empty when it started or none was asked).
  std::string watchError;

  void Awake() override;
  void LateUpdate() override;

  void Show();
  // Ignored until the slide-in has ended; closes the large view first when it is open.
  void Close();
  void OpenEntry(std::int64_t id);
  void CloseEntry();
  void ExportEntry();
  // Closes the panel and plays the open entry's time-lapse; the panel stays when it cannot start.
  void WatchEntry();

  bool isShown() const { return gameObject()->activeInHierarchy(); }
  bool isEntryShown() const { return entryView && entryView->activeInHierarchy(); }

  // "LEVEL 3 · 100 %", or "GALLERY 2" (pictures counted from 1 for the player).
  static std::string Caption(const AlbumEntry& entry);
  // "23 Dec 2026".
  static std::string DateText(const DateTime& date);
  // The entry's thumbnail as a sprite (null without a readable one).
  static SpritePtr ThumbnailSprite(const AlbumEntry& entry);

 private:
  void Rebuild();
  void Layout();
  SpritePtr SpriteOf(const AlbumEntry& entry);

  std::map<std::int64_t, SpritePtr> sprites_;  // kept between openings: a thumbnail is decoded once
  Vec2 startAnchoredPosition_;
  int width_ = 0, height_ = 0;
};

}  // namespace db
