// Keeping what the player made as PNG files: the photo card as it stands on the screen, and the finished
// picture alone on a clean background, drawn again from its data at a high resolution (not the screen
// scaled up). Files go to the player's pictures folder unless a path with a folder is given.
#pragma once

#include <filesystem>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

namespace db {

class Backend;
struct AlbumEntry;
class Scene;

class PictureExport {
 public:
  // The long side of an exported picture, in pixels.
  static constexpr int kLongSide = 2048;
  // The long side of an album entry's thumbnail, in pixels.
  static constexpr int kThumbnailSide = 256;

  // $XDG_PICTURES_DIR/Doodlebloom, read from user-dirs.dirs in $XDG_CONFIG_HOME (else ~/.config);
  // ~/Pictures/Doodlebloom when that names none.
  static std::filesystem::path Folder();
  // A bare file name goes into Folder(); a path with a folder part is used as it stands.
  static std::filesystem::path Resolve(const std::string& file);
  // The folder of `path` made when missing; false with `error` when it cannot be.
  static bool MakeFolderFor(const std::filesystem::path& path, std::string& error);

  // The photo card of a won level, cut from the last drawn frame. False with `error` (one line) when no
  // card is shown or the file cannot be written; `saved` is the file written.
  static bool SaveCard(Scene& scene, Backend& backend, const std::string& file, std::filesystem::path& saved,
                       std::string& error);
  // The current level's picture alone, kLongSide pixels on its long side, on white. The camera and the
  // screen are as they were afterwards.
  static bool SavePicture(Scene& scene, Backend& backend, const std::string& file, std::filesystem::path& saved,
                          std::string& error);
  // Points the main camera at the current level's picture, untilted on white, with a tenth of the
  // picture's size as a border and the backdrop, the pencil and the confetti hidden, and runs `draw` with
  // the size in pixels that puts `longSide` on its long side; then puts everything back. False with
  // `error` when no level is open, else what `draw` returns.
  static bool DrawFramed(Scene& scene, int longSide, const std::function<bool(int, int)>& draw, std::string& error);
  // The current level's picture as SavePicture draws it, kThumbnailSide pixels on its long side, as PNG bytes.
  static bool DrawThumbnail(Scene& scene, Backend& backend, std::vector<std::uint8_t>& png, std::string& error);
  // Draws the thumbnail of the album entry waiting for one (recorded by this frame's win) and saves the
  // store; nothing when none waits. Called between frames, never while logic runs.
  static void FillAlbumThumbnail(Scene& scene, Backend& backend);

  // What the win panel's save button keeps: after a level the photo card and the picture, after a gallery
  // picture the picture, in Folder() under names made of the level (or the gallery picture, from 1) and
  // the time ("level-7-20261223-205301.png" and "...-card.png"). `saved` lists the files written, the picture first (also when a
  // later one fails).
  static bool SaveWin(Scene& scene, Backend& backend, std::vector<std::filesystem::path>& saved, std::string& error);
  // `path` for a notice: the home folder written as "~".
  static std::string ShortPath(const std::filesystem::path& path);
  // The notice of a failed save: "Could not save in ~/Pictures/Doodlebloom: why".
  static std::string FailureNotice(const std::string& error);

  // An album entry's picture, as stored, into Folder() as "album-level-3-20261223-205301.png" (the day it
  // was finished; numbered when the name exists).
  static bool SaveAlbumEntry(const AlbumEntry& entry, std::filesystem::path& saved, std::string& error);

  // The work the screens ask of the app, done after each frame: the album's thumbnail, then the win
  // panel's save and the album's export (their outcome shown in a notice).
  static void AfterFrame(Scene& scene, Backend& backend);
};

}  // namespace db
