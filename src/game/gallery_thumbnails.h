// The gallery's thumbnails, rendered by the game from each gallery picture's own data into textures:
// one as line art and one finished, per picture. They are baked ahead of time, a picture per frame from
// the first frame on, so that no frame pays for more than one picture, and kept across scene reloads.
// Images bound to a picture get its sprites as soon as they exist.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/media/ui.h"

namespace db {

class LevelCollection;

class GalleryThumbnails : public Component {
 public:
  static constexpr int kSize = 256;  // pixels per side

  // ---- set in the scene ----
  std::shared_ptr<const LevelCollection> levelCollection;
  int picturesPerFrame = 1;

  struct Thumbnail {
    SpritePtr lineArt;
    SpritePtr finished;
  };

  // Shows picture `index` in `lineArt` and `finished` once it is baked (at once when it already is).
  void Bind(int index, Ref<Image> lineArt, Ref<Image> finished);

  void Update() override;

  // Bakes every picture not baked yet, now (tests and benchmarks; the game bakes in Update).
  void BakeAll();
  // Bakes the next picture not baked yet; false when none is left.
  bool BakeNext();

  int pictureCount() const;
  int bakedCount() const;
  const Thumbnail* Find(int index) const;

 private:
  struct Binding {
    int index = 0;
    Ref<Image> lineArt;
    Ref<Image> finished;
  };
  // Drops what was baked for another level table.
  void Follow();
  void Apply();
  Thumbnail Bake(int index);

  std::shared_ptr<const LevelCollection> bakedFor_;
  std::vector<Thumbnail> thumbnails_;
  std::vector<bool> baked_;
  std::vector<Binding> bindings_;
};

}  // namespace db
