/*
 * Lets a script reach the album popup by name and puts the album's state into the dump. Register
 * stores the scene in g_scene and hands over lambdas that look the popup up afresh at each call,
 * so they hold no pointer to it between frames. A null scene, popup or button comes back as no
 * widget or a false condition. The scene must outlive the registrations, since g_scene only points
 * to it.
 */
#include "app/album_automation.h"

#include <string>

#include "app/automation.h"
#include "app/state_dump.h"
#include "platform/media/ui.h"
#include "screens/album_popup.h"
#include "screens/play_ui_controller.h"

namespace db::album_automation {

using automation::Registry;
using ojson = nlohmann::ordered_json;

namespace {

Scene* g_scene = nullptr;
// Card widgets "album_entry:0" ... registered up front; a position the list lacks reads as no widget.
constexpr int kEntryWidgets = 64;

AlbumPopup* Popup() { return g_scene ? g_scene->FindFirst<AlbumPopup>(true) : nullptr; }

// Null passes straight through both overloads, so the lookups below can chain them without checks
// of their own.
RectTransform* RectOf(const GameObject* obj) { return obj ? obj->GetComponent<RectTransform>() : nullptr; }
RectTransform* RectOf(const Component* c) { return c ? RectOf(c->gameObject()) : nullptr; }

}  // namespace

// Starts from the stored album and adds a "panel" object. Each field has a fallback for a missing
// popup, so the same keys are written either way: with no popup, cards is 0 and shown is false.
ojson AlbumSection(Scene& scene) {
  ojson out = StateDump::AlbumStore();
  AlbumPopup* p = scene.FindFirst<AlbumPopup>(true);
  ojson panel = ojson::object();
  panel["shown"] = p && p->isShown();
  panel["canClose"] = p && p->canClose;
  panel["cards"] = p ? p->cards.size() : 0;
  panel["emptyShown"] = p && p->emptyText && p->emptyText->gameObject()->activeInHierarchy();
  panel["entryShown"] = p && p->isEntryShown();
  panel["openEntry"] = p ? p->openEntry : 0;
  panel["watchShown"] = p && p->watchButton && p->watchButton->gameObject()->activeInHierarchy();
  panel["watchError"] = p ? p->watchError : std::string();
  panel["listOffset"] = p && p->scroll ? p->scroll->offset() : 0.0f;
  panel["listMaxOffset"] = p && p->scroll ? p->scroll->maxOffset() : 0.0f;
  out["panel"] = std::move(panel);
  return out;
}

void Register(Scene& scene) {
  g_scene = &scene;
  Registry::RegisterWidget("buttonAlbum", []() -> RectTransform* {
    PlayUIController* hud = g_scene ? g_scene->FindFirst<PlayUIController>(true) : nullptr;
    return hud ? RectOf(hud->gameObject()->transform().Find("PlayTop/AlbumButton")) : nullptr;
  });
  for (int i = 0; i < kEntryWidgets; ++i) {
    // i is captured by value, as the lambda runs after the loop has ended. With three cards,
    // album_entry:2 finds the last one and album_entry:3 returns null.
    Registry::RegisterWidget("album_entry:" + std::to_string(i), [i]() -> RectTransform* {
      AlbumPopup* p = Popup();
      if (!p || i >= static_cast<int>(p->cards.size())) return nullptr;
      return RectOf(p->cards[static_cast<std::size_t>(i)].get());
    });
  }
  Registry::RegisterWidget("album_list", []() -> RectTransform* {
    AlbumPopup* p = Popup();
    return p ? RectOf(p->scroll.get()) : nullptr;
  });
  Registry::RegisterWidget("album_close", []() -> RectTransform* {
    AlbumPopup* p = Popup();
    return p && p->panel ? RectOf(p->panel->gameObject()->transform().Find("Close")) : nullptr;
  });
  Registry::RegisterWidget("album_export", []() -> RectTransform* {
    AlbumPopup* p = Popup();
    return p ? RectOf(p->exportButton.get()) : nullptr;
  });
  Registry::RegisterWidget("album_watch", []() -> RectTransform* {
    AlbumPopup* p = Popup();
    return p ? RectOf(p->watchButton.get()) : nullptr;
  });
  Registry::RegisterWidget("album_entry_close", []() -> RectTransform* {
    AlbumPopup* p = Popup();
    return p ? RectOf(p->entryCloseButton.get()) : nullptr;
  });
  // Excludes the large view, so this and album_entry_shown are not true together.
  Registry::RegisterCondition("album_shown", [] {
    AlbumPopup* p = Popup();
    return p && p->isShown() && p->canClose && !p->isEntryShown();
  });
  Registry::RegisterCondition("album_entry_shown", [] {
    AlbumPopup* p = Popup();
    return p && p->isEntryShown();
  });
  StateDump::Register("album", [] { return g_scene ? AlbumSection(*g_scene) : StateDump::AlbumStore(); });
}

}  // namespace db::album_automation
