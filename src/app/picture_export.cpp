/*
 * Saves pictures as PNG files and fills in the album's thumbnails. AfterFrame drives the work
 * between frames: it first draws a thumbnail that the album waits for, then serves the export
 * request of the album and the save request of the win panel, reporting both through the log and a
 * notice. A card is cut from the screen as drawn, whereas the picture and the thumbnail are
 * rendered again through DrawFramed, which borrows the scene's main camera and puts its settings
 * back afterwards. Failures travel as a false result with a one-line error text.
 */
#include "app/picture_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "app/backend.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "profile/album.h"
#include "profile/user_data.h"
#include "platform/core/atomic_file.h"
#include "screens/album_popup.h"
#include "screens/play_ui_controller.h"
#include "screens/toast.h"
#include "game/script.h"
#include "platform/core/scene.h"
#include "platform/render/render.h"
#include "outline/pencil_controller.h"
#include "presentation/cool_effect.h"
#include "platform/media/effects.h"
#include "presentation/capture_image_ui_controller.h"
#include "presentation/photo_backdrop.h"

namespace db {

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both come back as an empty string, so the callers treat them
// alike.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// XDG_PICTURES_DIR from a user-dirs.dirs file: `XDG_PICTURES_DIR="$HOME/Pictures"` or an absolute path.
fs::path PicturesDirFrom(const fs::path& file, const std::string& home) {
  // A file that cannot be opened makes the first getline fail, so the result is an empty path, the
  // same as when no line fits.
  std::ifstream in(file);
  std::string line;
  fs::path found;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    std::size_t start = line.find_first_not_of(" \t");
    // The key must be the first thing after leading blanks, so a line that starts with # is passed
    // over.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
    // The quotes are matched only after trailing blanks and a carriage return are trimmed, since
    // the closing quote has to be the last character.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // The five characters of $HOME are replaced: with a home of /home/me, "$HOME/Pictures" becomes
    // "/home/me/Pictures". Without a home the line is skipped, as the rest alone would point at
    // the root folder.
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    }
    if (!value.empty() && value.front() == '/') found = value;  // the last line that names one wins
  }
  return found;
}

}  // namespace

// Only works out the path and creates nothing; the savers call MakeFolderFor before they write.
fs::path PictureExport::Folder() {
  const std::string home = Env("HOME");
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home + "/.config";
  fs::path pictures;
  if (!config.empty()) pictures = PicturesDirFrom(fs::path(config) / "user-dirs.dirs", home);
  // With neither a configured folder nor HOME, the result is ./Pictures/Doodlebloom, relative to
  // the current folder.
  if (pictures.empty()) pictures = fs::path(home.empty() ? "." : home) / "Pictures";
  return pictures / "Doodlebloom";
}

fs::path PictureExport::Resolve(const std::string& file) {
  fs::path p(file);
  // "a.png" has no parent and goes to the pictures folder, while "./a.png" has the parent "." and
  // stays in the current folder.
  return p.has_parent_path() ? p : Folder() / p;
}

bool PictureExport::MakeFolderFor(const fs::path& path, std::string& error) {
  std::error_code ec;
  // A folder that exists already is no error for create_directories, and a bare file name leaves
  // `ec` clear, so both return true.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  if (ec) error = "cannot write " + path.string() + ": cannot make its folder: " + ec.message();
  return !ec;
}

bool PictureExport::SaveCard(Scene& scene, Backend& backend, const std::string& file, fs::path& saved,
                             std::string& error) {
  auto* card = scene.FindFirst<CaptureImageUIController>();
  RectTransform* photo = card ? card->photoFrame.get() : nullptr;
  CanvasGroup* group = card ? card->canvasGroup.get() : nullptr;
  // A card that is active but fully transparent counts as not shown, since the cut would hold only
  // what lies behind it. `saved` is left alone on this path.
  if (!photo || !photo->gameObject()->activeInHierarchy() || (group && group->alpha <= 0.0f)) {
    error = "no photo card is shown: win a level first";
    return false;
  }
  // The photo on screen (y up), leaning as it does, with the tape that stands out of its top edge.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  // Only the photo and its direct children are measured; what hangs deeper does not widen the cut.
  // As the photo may lean, the box is taken over all the corners rather than from two opposite
  // ones.
  std::vector<RectTransform*> parts{photo};
  for (int i = 0; i < photo->transform().childCount(); ++i)
    if (auto* child = photo->transform().GetChild(i)->GetComponent<RectTransform>()) parts.push_back(child);
  for (RectTransform* part : parts)
    for (Vec2 c : part->ScreenCorners()) {
      x0 = std::min(x0, c.x);
      y0 = std::min(y0, c.y);
      x1 = std::max(x1, c.x);
      y1 = std::max(y1, c.y);
    }
  // The margin is 2% of the longer side, added on each edge: a box of 1000 by 800 grows by 20 all
  // round.
  const float margin = 0.02f * std::max(x1 - x0, y1 - y0);
  x0 -= margin;
  y0 -= margin;
  x1 += margin;
  y1 += margin;
  const int h = Screen::height();
  const int left = static_cast<int>(std::floor(x0));
  // Corners are measured upwards from the bottom, while the cut is given by its top row counted
  // downwards. With a screen height of 960 and y1 at 900, the cut starts at row 60.
  const int top = static_cast<int>(std::floor(static_cast<float>(h) - y1));
  saved = Resolve(file);
  if (!MakeFolderFor(saved, error)) return false;
  return backend.SaveScreenPart(left, top, static_cast<int>(std::ceil(x1 - x0)), static_cast<int>(std::ceil(y1 - y0)),
                                saved.string(), error);
}

// The restoring lines run only after `draw` has returned, so `draw` has to report a failure by
// returning false, not by throwing.
bool PictureExport::DrawFramed(Scene& scene, int longSide, const std::function<bool(int, int)>& draw,
                               std::string& error) {
  Script* script = scene.FindFirst<Script>();
  Camera* cam = Camera::Main(scene);
  // x and y hold the lower corner of the bound, z and w the upper one. Without a script the zero
  // vector stands in, and a bound without width or height counts as no open level.
  const Vec4 b = script ? script->currentBound : Vec4{};
  if (!script || !cam || b.z <= b.x || b.w <= b.y) {
    error = "no picture to save: no level is open";
    return false;
  }
  // The factor 1.1 adds the border. A picture of 200 by 100 units is framed as 220 by 110, so a
  // long side of 2048 gives 2048 by 1024 pixels. The short side is held at 1 pixel or more, even
  // for a very thin picture.
  const float w = (b.z - b.x) * 1.1f, ht = (b.w - b.y) * 1.1f;
  const int pw = w >= ht ? longSide : std::max(1, static_cast<int>(std::lround(longSide * w / ht)));
  const int ph = w >= ht ? std::max(1, static_cast<int>(std::lround(longSide * ht / w))) : longSide;

  // Everything changed on the camera below is noted here first; a further camera setting changed
  // for the drawing needs its own saved value and restoring line.
  Transform& t = cam->gameObject()->transform();
  const Vec3 position = t.position();
  const float rotation = t.rotationZ();
  const float size = cam->orthographicSize;
  const CameraClearFlags clear = cam->clearFlags;
  const Rgba background = cam->backgroundColor;
  // The camera moves to the middle of the bound but keeps its own z, so its depth relative to the
  // scene does not change.
  t.SetPosition({(b.x + b.z) * 0.5f, (b.y + b.w) * 0.5f, position.z});
  t.SetRotationZ(0.0f);
  // The orthographic size is half the height in view: a framed height of 110 gives 55. The width
  // in view then follows from the proportions of the pixel size.
  cam->orthographicSize = ht * 0.5f;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Rgba{1.0f, 1.0f, 1.0f, 1.0f};
  // The backdrop behind the photo card is the card's, not the picture's; the pencil leaving and the
  // confetti and the word of praise are the moment's, not the picture's either.
  std::vector<std::pair<Renderer*, bool>> hidden;
  auto hide = [&hidden](Renderer* r) {
    if (!r) return;
    // The state is noted before the renderer is switched off, so one that was off beforehand is
    // not turned on by the restore.
    hidden.emplace_back(r, r->enabled());
    r->SetEnabled(false);
  };
  if (auto* backdrop = scene.FindFirst<PhotoBackdrop>()) {
    hide(backdrop->fill.get());
    hide(backdrop->paper.get());
  }
  for (Component* passing : {static_cast<Component*>(script->pencilInstance.get()),
                             static_cast<Component*>(script->coolEffect.get())})
    if (passing)
      for (Renderer* r : passing->gameObject()->GetComponentsInChildren<Renderer>()) hide(r);
  for (ParticleSystem* particles : scene.FindAll<ParticleSystem>()) hide(particles);
  const bool ok = draw(pw, ph);
  for (auto [r, was] : hidden) r->SetEnabled(was);
  t.SetPosition(position);
  t.SetRotationZ(rotation);
  cam->orthographicSize = size;
  cam->clearFlags = clear;
  cam->backgroundColor = background;
  return ok;
}


bool PictureExport::SavePicture(Scene& scene, Backend& backend, const std::string& file, fs::path& saved,
                                std::string& error) {
  saved = Resolve(file);
  // The folder is made inside the callback, so a call without an open level leaves no new folder
  // behind. `saved` is set even when the save fails.
  return DrawFramed(
      scene, kLongSide,
      [&](int w, int h) { return MakeFolderFor(saved, error) && backend.SaveWorld(scene, w, h, saved.string(), error); },
      error);
}

bool PictureExport::DrawThumbnail(Scene& scene, Backend& backend, std::vector<std::uint8_t>& png, std::string& error) {
  return DrawFramed(
      scene, kThumbnailSide, [&](int w, int h) { return backend.RenderWorldPng(scene, w, h, png, error); }, error);
}

namespace {

std::string Stamp(const DateTime& d) {
  char stamp[32];
  // Fields are padded with zeros, so month 5 is written 05 and each normal stamp has 15
  // characters. Names with the same stem therefore sort by time.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
  return stamp;
}

// "level-7-20261223-205301" for the win shown now; empty when no level is open.
std::string WinFileStem(Scene& scene) {
  Script* script = scene.FindFirst<Script>();
  if (!script) return {};
  const bool gallery = script->drawMode == DrawMode::Gallery;
  // Gallery pictures are counted from 1, as the album shows them.
  const int index = gallery ? script->levelGallery + 1 : (UserData::current ? UserData::current->level : 0);
  return std::string(gallery ? "gallery-" : "level-") + std::to_string(index) + "-" + Stamp(DateTime::UtcNow());
}

// `stem` + `suffix` + ".png" in `folder`, numbered when such files exist already (two saves in a second).
std::string FreeName(const fs::path& folder, const std::string& stem, const std::vector<std::string>& suffixes) {
  // The first candidate is the bare stem, the next ones end in -2, -3 and so on.
  for (int n = 1;; ++n) {
    const std::string candidate = n == 1 ? stem : stem + "-" + std::to_string(n);
    bool taken = false;
    std::error_code ec;
    // A candidate is free only when none of its suffixes is in use, which lets a picture and its
    // card share one name. An error while looking counts as "not there", so the loop still ends
    // and the later write reports the trouble.
    for (const std::string& suffix : suffixes) taken = taken || fs::exists(folder / (candidate + suffix + ".png"), ec);
    if (!taken) return candidate;
  }
}

}  // namespace

bool PictureExport::SaveWin(Scene& scene, Backend& backend, std::vector<fs::path>& saved, std::string& error) {
  saved.clear();
  const std::string stem = WinFileStem(scene);
  if (stem.empty()) {
    error = "no picture to save: no level is open";
    return false;
  }
  auto* card = scene.FindFirst<CaptureImageUIController>();
  const bool withCard = card && card->gameObject()->activeInHierarchy();
  const fs::path folder = Folder();
  // Both suffixes are tested even when no card is shown, so the picture never takes the name of an
  // older card.
  const std::string name = FreeName(folder, stem, {"", "-card"});
  fs::path written;
  // The card first, from the screen as it stands; drawing the picture again uses the screen's buffer.
  if (withCard) {
    // The notice of a save a moment ago lies over the top of the photo; it is no part of the card.
    GameObject* notice = Toast::Instance(scene).canvasObject();
    const bool noticeShown = notice && notice->activeSelf();
    if (noticeShown) notice->SetActive(false);
    // SaveCard cuts from what was last drawn, so hiding the notice has no effect on the file until
    // the scene is drawn again.
    backend.RedrawForCapture(scene);
    const bool cut = SaveCard(scene, backend, (folder / (name + "-card.png")).string(), written, error);
    // The notice is put back before the result is tested, so a failed cut does not leave it
    // hidden.
    if (noticeShown) notice->SetActive(true);
    if (!cut) return false;
    saved.push_back(written);
  }
  if (!SavePicture(scene, backend, (folder / (name + ".png")).string(), written, error)) return false;
  // The picture goes in front of the card because AfterFrame reads the first entry as the picture
  // and a second one as its card.
  saved.insert(saved.begin(), written);
  return true;
}

bool PictureExport::SaveAlbumEntry(const AlbumEntry& entry, fs::path& saved, std::string& error) {
  const fs::path folder = Folder();
  const int shown = entry.kind == AlbumEntry::Kind::Gallery ? entry.index + 1 : entry.index;
  const std::string stem = std::string("album-") + std::string(AlbumEntry::KindName(entry.kind)) + "-" +
                           std::to_string(shown) + "-" + Stamp(entry.date);
  saved = folder / (FreeName(folder, stem, {""}) + ".png");
  // FillAlbumThumbnail hands over an empty thumbnail when the drawing failed, and such an entry
  // has nothing to write.
  if (entry.thumbnail.empty()) {
    error = "cannot write " + saved.string() + ": the entry has no picture";
    return false;
  }
  // The stored bytes are written unchanged, so the file has the thumbnail's size and no scene is
  // needed.
  return MakeFolderFor(saved, error) && AtomicFile::Write(saved, entry.thumbnail, error);
}

std::string PictureExport::ShortPath(const fs::path& path) {
  const std::string home = Env("HOME");
  const std::string text = path.string();
  // The slash after the home folder keeps a longer name out: with a home of /home/me, "/home/me/a"
  // becomes "~/a", but "/home/me2/a" stays whole. A home of "/" is not shortened.
  if (home.size() > 1 && text.rfind(home + "/", 0) == 0) return "~" + text.substr(home.size());
  return text;
}

std::string PictureExport::FailureNotice(const std::string& error) {
  // "cannot write /the/whole/path/name.png: why" wraps past the notice's lines; the folder as the player
  // knows it and the reason fit, and the log keeps the whole error.
  std::string why = error;
  // The search text ".png: " has six characters, hence the step of 6: "cannot write /a/b.png: disk
  // full" leaves "disk full". Errors of another form are shown whole.
  if (const auto at = why.find(".png: "); why.rfind("cannot write ", 0) == 0 && at != std::string::npos)
    why = why.substr(at + 6);
  return "Could not save in " + ShortPath(Folder()) + ": " + why;
}

void PictureExport::AfterFrame(Scene& scene, Backend& backend) {
  FillAlbumThumbnail(scene, backend);
  AlbumPopup* album = scene.FindFirst<AlbumPopup>();
  if (album && album->exportRequested) {
    const std::int64_t id = *album->exportRequested;
    // The request is cleared before the work, so a failed export is not tried again after each
    // frame. The id has to be copied first, as the reset drops it.
    album->exportRequested.reset();
    const std::optional<AlbumEntry> entry = Album::Shared().Find(id);
    fs::path saved;
    // This text remains only when Find yields nothing; when the entry exists but cannot be saved,
    // SaveAlbumEntry replaces it.
    std::string error = "the album has no entry " + std::to_string(id);
    if (entry && SaveAlbumEntry(*entry, saved, error)) {
      Log::Info("Saved " + saved.string());
      Toast::Instance(scene).Show("Saved " + saved.filename().string() + " in " + ShortPath(saved.parent_path()));
    } else {
      Log::Error("Exporting from the album failed: " + error);
      Toast::Instance(scene).Show(FailureNotice(error));
    }
  }
  PlayUIController* hud = scene.FindFirst<PlayUIController>();
  if (hud && hud->saveRequested) {
    hud->saveRequested = false;
    std::vector<fs::path> saved;
    std::string error;
    if (SaveWin(scene, backend, saved, error)) {
      // A successful SaveWin has listed the picture at least, so front() is valid here; a second
      // entry is the card.
      Log::Info("Saved " + saved.front().string() + (saved.size() > 1 ? " and " + saved.back().string() : ""));
      const fs::path& picture = saved.front();
      Toast::Instance(scene).Show("Saved " + picture.filename().string() + (saved.size() > 1 ? " and its card" : "") +
                                  " in " + ShortPath(picture.parent_path()));
    } else {
      // Nothing else is touched: the progress, the album and the card on screen stay as they are.
      Log::Error("Saving the picture failed: " + error);
      Toast::Instance(scene).Show(FailureNotice(error));
    }
  }
}

void PictureExport::FillAlbumThumbnail(Scene& scene, Backend& backend) {
  Album& album = Album::Shared();
  const std::optional<std::int64_t> id = album.WaitingForThumbnail();
  if (!id) return;
  std::vector<std::uint8_t> png;
  std::string error;
  if (!DrawThumbnail(scene, backend, png, error)) {
    // The entry is kept without a picture rather than lost.
    Log::Error("The album's picture of entry " + std::to_string(*id) + " cannot be drawn: " + error);
    // Leftover bytes are dropped so that no half-made picture is stored with the entry;
    // SaveAlbumEntry later refuses an entry whose picture is empty.
    png.clear();
  }
  album.SetThumbnail(*id, std::move(png));
  // As the resume point does: while saves fail, the entry waits for the retried save at pause or quit.
  Prefs& store = Prefs::Shared();
  if (store.LastSaveError().empty()) store.Save();
}

}  // namespace db
