/*
 * Turns each gallery picture into two sprites and hands them to the images waiting for them.
 * Update calls Follow to match the arrays to the current level table, then BakeNext takes the
 * first unbaked picture and Apply passes the results on. thumbnails_ and baked_ run in parallel,
 * indexed by picture, while bindings_ outlives a change of table.
 */
#include "game/gallery_thumbnails.h"

#include <algorithm>
#include <string>

#include "game/level_collection.h"
#include "game/level_controller.h"
#include "game/picture_thumbnail.h"

namespace db {

namespace {

SpritePtr Baked(const PictureThumbnail::Drawing& drawing, const std::string& name) {
  auto texture = std::make_shared<RenderTexture>(GalleryThumbnails::kSize, GalleryThumbnails::kSize);
  texture->name = name;
  PictureThumbnail::Render(drawing, *texture);
  const float side = static_cast<float>(GalleryThumbnails::kSize);
  return Sprite::Create(name, texture, {0.0f, 0.0f, side, side}, 100.0f);
}

}  // namespace

void GalleryThumbnails::Follow() {
  // Tables are compared by pointer, so one changed in place keeps its old thumbnails and array
  // sizes.
  if (bakedFor_ == levelCollection) return;
  bakedFor_ = levelCollection;
  const int count = pictureCount();
  thumbnails_.assign(static_cast<std::size_t>(count), {});
  baked_.assign(static_cast<std::size_t>(count), false);
}

int GalleryThumbnails::pictureCount() const {
  return levelCollection ? static_cast<int>(levelCollection->levelGalleryTemplates.size()) : 0;
}

int GalleryThumbnails::bakedCount() const {
  if (bakedFor_ != levelCollection) return 0;
  return static_cast<int>(std::count(baked_.begin(), baked_.end(), true));
}

const GalleryThumbnails::Thumbnail* GalleryThumbnails::Find(int index) const {
  // After a table swap nothing is found until Follow has run, so old sprites are not given out for
  // the new table. The returned pointer leads into thumbnails_ and must not be kept past the next
  // Follow.
  if (bakedFor_ != levelCollection || index < 0 || index >= static_cast<int>(baked_.size())) return nullptr;
  return baked_[static_cast<std::size_t>(index)] ? &thumbnails_[static_cast<std::size_t>(index)] : nullptr;
}

void GalleryThumbnails::Bind(int index, Ref<Image> lineArt, Ref<Image> finished) {
  // A binding goes only when both images are gone; with one left it stays, so Apply tests each
  // image separately.
  std::erase_if(bindings_, [](const Binding& b) { return !b.lineArt && !b.finished; });
  bindings_.push_back({index, std::move(lineArt), std::move(finished)});
  Apply();
}

GalleryThumbnails::Thumbnail GalleryThumbnails::Bake(int index) {
  Thumbnail out;
  const Prefab& prefab = levelCollection->levelGalleryTemplates[static_cast<std::size_t>(index)];
  // The picture's objects exist only while it is drawn: built, read and destroyed within this call.
  GameObject* obj = scene().Instantiate(prefab);
  if (!obj) return out;
  obj->SetActive(false);
  if (const auto* level = obj->GetComponent<LevelController>()) {
    const std::string name = "gallery_" + std::to_string(index);
    out.lineArt = Baked(PictureThumbnail::Draw(*level, false, kSize), name + "_line_art");
    out.finished = Baked(PictureThumbnail::Draw(*level, true, kSize), name + "_finished");
  }
  scene().DestroyImmediate(obj);
  return out;
}

bool GalleryThumbnails::BakeNext() {
  Follow();
  // With baked_ at {true, false, false} this picks index 1.
  auto it = std::find(baked_.begin(), baked_.end(), false);
  if (it == baked_.end()) return false;
  const auto index = static_cast<std::size_t>(it - baked_.begin());
  thumbnails_[index] = Bake(static_cast<int>(index));
  // Set even when Bake returned empty sprites; otherwise the same index would be found again each
  // time and BakeAll would never end.
  baked_[index] = true;
  Apply();
  return true;
}

void GalleryThumbnails::BakeAll() {
  while (BakeNext()) {
  }
}

void GalleryThumbnails::Update() {
  Follow();
  for (int i = 0; i < picturesPerFrame; ++i)
    if (!BakeNext()) break;
}

void GalleryThumbnails::Apply() {
  for (const Binding& b : bindings_) {
    const Thumbnail* t = Find(b.index);
    if (!t) continue;
    if (b.lineArt && b.lineArt->sprite != t->lineArt) b.lineArt->sprite = t->lineArt;
    if (b.finished && b.finished->sprite != t->finished) b.finished->sprite = t->finished;
  }
}

}  // namespace db
