/*
 * Builds the scene in which the game is played and wires its parts together. BuildPlayScene makes
 * the camera, materials and templates first, then the screens, then the game controller that
 * refers to them, and last the connections that need several of them at once: back keys, the
 * time-lapse and button clicks. A few components outlive a scene reload, so they are looked up
 * before being made and are connected again to the new panels. Callbacks hold Ref handles instead
 * of plain pointers, so they can test whether their target still exists. The level table is cached
 * per content folder and shared between builds.
 */
#include "app/play_scene.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/automation.h"
#include "app/game_automation.h"
#include "app/options.h"
#include "colour/colour_prefabs.h"
#include "game/gallery_thumbnails.h"
#include "game/first_level_tutorial.h"
#include "game/input_recorder.h"
#include "game/level_replay.h"
#include "game/level_collection.h"
#include "game/level_loader.h"
#include "game/script.h"
#include "outline/line_mark.h"
#include "outline/outline_prefabs.h"
#include "outline/pencil_controller.h"
#include "platform/media/assets.h"
#include "platform/media/audio.h"
#include "platform/media/back_handler.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/media/ui.h"
#include "presentation/camera_motion.h"
#include "profile/audio_group.h"
#include "profile/audio_utility.h"
#include "profile/button_click_sound_effect.h"
#include "profile/one_shot_ui_audio_handler.h"
#include "profile/serialize_event_handler.h"
#include "profile/user_data.h"
#include "screens/gallery_popup.h"
#include "screens/gallery_ui_builder.h"
#include "screens/loading_screen_builder.h"
#include "screens/play_ui_builder.h"
#include "screens/rate_popup.h"
#include "screens/settings_ui_controller.h"
#include "screens/skin_popup.h"
#include "screens/settings_popup_builder.h"
#include "screens/album_popup_builder.h"
#include "screens/skin_popup_builder.h"
#include "services/ad_manager.h"
#include "screens/house_ad_network.h"
#include "screens/rate_popup_builder.h"
#include "screens/replay_strip_builder.h"
#include "services/tracker.h"

namespace db {

namespace {

// The pencil skins in the order the profile's currentPencil counts them.
const std::vector<std::string>& SkinNames() {
  // The position in this list is the number a profile stores, and it also picks the pencil
  // template and the entry of the skin panel. New skins belong at the end, since a change of order
  // would give players another pencil.
  static const std::vector<std::string> names = {"classic", "mint", "galaxy", "candy",
                                                 "ocean",   "zebra", "sunset", "rainbow"};
  return names;
}

constexpr Rgba kPaperColour{0.98f, 0.96f, 0.92f, 1.0f};
constexpr Rgba kGuideColour{0.55f, 0.55f, 0.6f, 1.0f};
constexpr float kStartOrthographicSize = 120.0f;


// A component of type T on an object of its own, made only when the scene has none (kept ones survive
// reloads).
template <class T>
T* EnsureComponent(Scene& scene, const char* name) {
  // The name matters only for a newly made object; an existing component is found by its type,
  // whatever its object is called.
  if (T* existing = scene.FindFirst<T>(true)) return existing;
  return scene.CreateObject(name)->AddComponent<T>();
}

AudioSource* AddSource(Scene& scene, const char* name, GameObject* parent, const char* clip, AudioGroup group,
                       bool loop) {
  GameObject* obj = scene.CreateObject(name, parent);
  auto* source = obj->AddComponent<AudioSource>();
  // A missing sound leaves the clip null, but the source itself is still made, so callers can
  // store the result without a test.
  source->clip = Assets::HasSound(clip) ? Assets::GetSound(clip) : nullptr;
  source->loop = loop;
  AudioUtility::SetAudioGroup(*source, group);
  return source;
}

// What Esc does on `panel` while `open` says it is up (platform/media/back_handler.h).
void AddBack(GameObject* panel, std::function<bool()> open, std::function<void()> back) {
  if (!panel) return;
  auto* handler = panel->AddComponent<BackHandler>();
  // Both callbacks are moved into the handler and live as long as it does, so what they capture
  // must stay testable for that time.
  handler->isOpen = std::move(open);
  handler->onBack = std::move(back);
}

// Esc closes the topmost panel (the gallery's already-done card over its list), or, while a gallery
// picture is played, goes back to the list as the in-play back button does.
void AddBackKeys(GalleryPopup* gallery, SettingsUIController* settings, RatePopup* rate, SkinPopup* skins) {
  Ref<GalleryPopup> g = gallery;
  if (gallery) {
    // `open` tests the handle, so `back` can use it directly. The handler for gallery play below
    // has no `open` and therefore tests the handle in `back` itself.
    AddBack(gallery->gameObject(), [g] { return g && g->isShown(); }, [g] { g->Close(); });
    if (gallery->panelAlreadyDone)
      AddBack(gallery->panelAlreadyDone->gameObject(), [g] { return g && g->isAlreadyDoneShown(); },
              [g] { g->CloseDone(); });
    if (gallery->canvasGameplayGallery)
      AddBack(gallery->canvasGameplayGallery->gameObject(), nullptr, [g] {
        if (g) g->BackToMain();
      });
  }
  Ref<SettingsUIController> s = settings;
  if (settings) AddBack(settings->gameObject(), [s] { return s && s->isShown(); }, [s] { s->Close(); });
  Ref<RatePopup> r = rate;
  if (rate) AddBack(rate->gameObject(), [r] { return r && r->isShown(); }, [r] { r->Close(); });
  Ref<SkinPopup> k = skins;
  if (skins) AddBack(skins->gameObject(), [k] { return k && k->isShown(); }, [k] { k->Close(); });
}


// A plain labelled button of the developer strip.
Button* DevButton(Scene& scene, GameObject* parent, const char* name, const char* label, Vec2 position) {
  GameObject* obj = CreateUIObject(scene, name, parent);
  auto* rt = obj->GetComponent<RectTransform>();
  // Anchors and pivot all sit at the lower left corner, so `position` is the distance of the
  // button's own lower left corner from that of the strip.
  rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
  rt->pivot = {0.0f, 0.0f};
  rt->sizeDelta = {200.0f, 70.0f};
  rt->SetAnchoredPosition(position);
  obj->AddComponent<Image>()->color = {0.2f, 0.2f, 0.25f, 0.85f};
  auto* button = obj->AddComponent<Button>();
  GameObject* textObj = CreateUIObject(scene, "Text", obj);
  textObj->GetComponent<RectTransform>()->StretchToParent();
  auto* text = textObj->AddComponent<Text>();
  text->text = label;
  text->fontSize = 36.0f;
  text->color = {1.0f, 1.0f, 1.0f, 1.0f};
  // The label covers the whole button, so it must not take the touch itself; the tap is meant for
  // the button beneath it.
  text->raycastTarget = false;
  // The object's name is also the name under which automation finds the widget, so renaming a
  // button here changes what scripts must ask for.
  automation::Registry::RegisterWidget(name, Ref<RectTransform>(rt));
  return button;
}

// The developer strip along the bottom edge, under the colour buttons: a level field with its button,
// skip and back-stage.
void BuildDevControls(Scene& scene, GameObject* canvasRoot, Script* script) {
  // The strip is stretched over the whole canvas and has no image of its own; only the field and
  // the buttons placed in it are drawn.
  GameObject* strip = CreateUIObject(scene, "DevControls", canvasRoot);
  strip->GetComponent<RectTransform>()->StretchToParent();

  GameObject* fieldObj = CreateUIObject(scene, "chooseLevelInput", strip);
  auto* frt = fieldObj->GetComponent<RectTransform>();
  frt->anchorMin = frt->anchorMax = {0.0f, 0.0f};
  frt->pivot = {0.0f, 0.0f};
  frt->sizeDelta = {160.0f, 70.0f};
  frt->SetAnchoredPosition({20.0f, 12.0f});
  fieldObj->AddComponent<Image>()->color = {1.0f, 1.0f, 1.0f, 0.9f};
  auto* field = fieldObj->AddComponent<InputField>();
  field->contentType = InputField::ContentType::IntegerNumber;
  // Six characters allow numbers up to 999999, which fits an int.
  field->characterLimit = 6;
  GameObject* textObj = CreateUIObject(scene, "Text", fieldObj);
  textObj->GetComponent<RectTransform>()->StretchToParent();
  auto* text = textObj->AddComponent<Text>();
  text->fontSize = 40.0f;
  text->color = {0.1f, 0.1f, 0.1f, 1.0f};
  text->raycastTarget = false;
  field->textComponent = text;
  GameObject* placeholderObj = CreateUIObject(scene, "Placeholder", fieldObj);
  placeholderObj->GetComponent<RectTransform>()->StretchToParent();
  auto* placeholder = placeholderObj->AddComponent<Text>();
  placeholder->text = "level";
  placeholder->fontSize = 36.0f;
  placeholder->color = {0.5f, 0.5f, 0.5f, 1.0f};
  placeholder->raycastTarget = false;
  field->placeholder = placeholder;
  script->chooseLevelInput = field;

  Ref<Script> s = script;
  // Each button is 200 wide, so the row leaves gaps of 10: the field spans 20 to 180, Go 190 to
  // 390, Skip 400 to 600 and Back 610 to 810. A wider field or button means moving those to its
  // right.
  DevButton(scene, strip, "buttonChooseLevel", "Go", {190.0f, 12.0f})->onClick.AddListener([s] {
    if (s) s->ChooseLevel();
  });
  DevButton(scene, strip, "buttonSkipLevel", "Skip", {400.0f, 12.0f})->onClick.AddListener([s] {
    if (s) s->SkipLevel();
  });
  DevButton(scene, strip, "buttonBackToPreviewStage", "Back", {610.0f, 12.0f})->onClick.AddListener([s] {
    if (s) s->BackToPreviewStage();
  });
}

// What the house cards promote: the gallery's pictures and the pencil skins.
std::vector<HousePromotion> HousePromotions() {
  std::vector<HousePromotion> out;
  const std::pair<const char*, const char*> pictures[] = {
      {"icon_fish", "Colour the fish in the gallery"},
      {"icon_house", "Colour the little house in the gallery"},
      {"icon_sun", "Colour the sun in the gallery"},
      {"pencil_skin_mint", "Draw with the mint pencil"},
      {"pencil_skin_galaxy", "Draw with the galaxy pencil"},
      {"pencil_skin_candy", "Draw with the candy pencil"},
  };
  for (const auto& [sprite, line] : pictures) {
    // A promotion whose sprite is not loaded is left out, so the list can be shorter than the
    // table above, or even empty.
    if (Assets::HasSprite(sprite)) out.push_back({Assets::GetSprite(sprite), line});
  }
  return out;
}

// The ad manager and its network, made once and kept across reloads.
AdManager* EnsureAdManager(Scene& scene, const PlaySceneOptions& options) {
  auto* manager = EnsureComponent<AdManager>(scene, "AdManager");
  // A network that is already set marks the manager as complete. The options of a later build are
  // then ignored, so the choice of network and the unit ids hold from the first build on.
  if (manager->network) return manager;
  GameObject* obj = scene.CreateObject("AdNetwork");
  // The manager keeps pointing at this network after a reload, so the network's object has to
  // outlive the scene too.
  scene.DontDestroyOnLoad(obj);
  if (options.adNetwork == PlaySceneOptions::AdNetworkKind::Scripted) {
    auto* net = obj->AddComponent<ScriptedAdNetwork>();
    net->script = options.adScript;
    manager->network = net;
  } else {
    auto* net = obj->AddComponent<HouseAdNetwork>();
    net->promotions = HousePromotions();
    // A missing sprite becomes null here instead of being asked of the store.
    auto sprite = [](const char* name) { return Assets::HasSprite(name) ? Assets::GetSprite(name) : nullptr; };
    // These sprites are matched by position, so their order has to follow the order of the fields
    // they fill.
    net->assets = {sprite("panel_rounded"), sprite("hud_ribbon"),   sprite("hud_badge"),   sprite("hud_bar_back"),
                   sprite("hud_bar_fill"),  sprite("star_gold"),    sprite("white_square")};
    manager->network = net;
  }
  manager->sdkKey = options.adSdkKey;
  manager->interstitialAdUnitId = options.interstitialAdUnitId;
  manager->rewardedAdUnitId = options.rewardedAdUnitId;
  manager->bannerAdUnitId = options.bannerAdUnitId;
  return manager;
}

// The banner strip covers the bottom of the screen while banners may show: the play screen is laid out
// above it.
void LeaveRoomForTheBanner(const PlayUI& hud) {
  if (!hud.layout) return;
  // The profile is loaded first because the next line reads it. If there is still none, the room
  // is kept as though ads were on.
  UserData::Load(false);
  if (UserData::current && UserData::current->adsData.removedAds) return;
  hud.layout->bottomReserve = HouseAdNetwork::kBannerHeight;
  // Changing the reserve alone moves nothing; Apply lays the screen out again with it.
  hud.layout->Apply();
}

// The level's recorder and its replay, both kept across reloads, and the replay's strip of this scene.
// The recorder leaves out what reaches a panel, a prompt or an ad card over the level.
void ConnectTimeLapse(Scene& scene, Script* script, GalleryPopup* gallery, SettingsUIController* settings,
                      SkinPopup* skins, AlbumPopup* album) {
  // Relies on earlier steps of BuildPlayScene: the rate prompt must already be stored in the
  // script and the ad network must exist, as both are read below.
  auto* recorder = EnsureComponent<InputRecorder>(scene, "InputRecorder");
  scene.DontDestroyOnLoad(recorder->gameObject());
  auto* replay = EnsureComponent<LevelReplay>(scene, "LevelReplay");
  scene.DontDestroyOnLoad(replay->gameObject());
  script->inputRecorder = recorder;
  script->levelReplay = replay;

  Ref<GalleryPopup> g = gallery;
  Ref<SettingsUIController> st = settings;
  Ref<SkinPopup> sk = skins;
  Ref<AlbumPopup> al = album;
  Ref<RatePopup> r = script->ratePopup;
  // With the scripted network there is no house network to find, so this handle stays empty and
  // its part of the test below is false.
  Ref<HouseAdNetwork> house = scene.FindFirst<HouseAdNetwork>(true);
  // The recorder outlives the scene but the panels do not, so each build replaces this callback
  // with one that holds the new panels.
  recorder->overlayShown = [g, st, sk, al, r, house] {
    return (g && (g->isShown() || g->isAlreadyDoneShown())) || (st && st->isShown()) || (sk && sk->isShown()) ||
           (al && al->isShown()) || (r && r->isShown()) || (house && house->cardShown());
  };
  // The album's watch plays an entry's time-lapse in the scene, at the replay's usual speed.
  Ref<Script> s = script;
  if (album) {
    album->OnWatch = [s](std::int64_t id, std::string& why) {
      // When the script is gone the result is false and `why` keeps whatever the caller put into
      // it.
      return s && s->WatchAlbumEntry(id, LevelReplay::kDefaultSpeed, why);
    };
  }

  ReplayStrip strip = BuildReplayStrip(scene, LevelReplay::kSpeeds);
  replay->strip = strip.strip;
  // The index ties a speed to its button and its mark, so the strip has to be built from the same
  // kSpeeds list. The automation name carries the speed itself, not the index.
  for (std::size_t i = 0; i < LevelReplay::kSpeeds.size(); ++i) {
    replay->speedButtons[i] = strip.speedButtons[i];
    replay->speedMarks[i] = strip.speedMarks[i];
    automation::Registry::RegisterWidget("replay_speed:" + std::to_string(LevelReplay::kSpeeds[i]),
                                         Ref<RectTransform>(strip.speedButtons[i]));
  }
  replay->stopButton = strip.stopButton;
  replay->messagePanel = strip.messagePanel;
  replay->messageText = strip.messageText;
  automation::Registry::RegisterWidget("replay_stop", Ref<RectTransform>(strip.stopButton));
  Ref<LevelReplay> rp = replay;
  // Esc stops the replay in every state other than Idle.
  AddBack(strip.strip, [rp] { return rp && rp->state() != LevelReplay::State::Idle; }, [rp] {
    if (rp) rp->Stop();
  });
}

}  // namespace

std::shared_ptr<const LevelCollection> SharedLevelTable(const std::filesystem::path& contentDir) {
  static std::map<std::string, std::shared_ptr<const LevelCollection>> cache;
  // The path is normalised as text only, so "a/./b" and "a/b" share one table, while a relative
  // and an absolute path to the same folder are loaded separately.
  auto key = contentDir.lexically_normal().string();
  auto it = cache.find(key);
  // Tables stay cached until the process ends, so changes to the content folder are not seen by a
  // later scene build.
  if (it != cache.end()) return it->second;
  auto sprites = [contentDir](std::string_view name) -> SpritePtr {
    // A sprite already loaded wins over a file of the same name in the content folder's sprites
    // folder.
    if (Assets::HasSprite(name)) return Assets::GetSprite(name);
    std::filesystem::path own = contentDir / "sprites" / (std::string(name) + ".svg");
    std::error_code ec;
    // A missing file gives null without a message, while a file that exists but cannot be loaded
    // is logged and also gives null.
    if (!std::filesystem::is_regular_file(own, ec)) return nullptr;
    std::string error;
    SpritePtr s = Assets::LoadSpriteFile(own, 100.0f, {0.5f, 0.5f}, error);
    if (!s) Log::Warning("icon " + own.generic_string() + ": " + error);
    return s;
  };
  auto table = std::make_shared<const LevelCollection>(LevelLoader::LoadLevelTable(contentDir, sprites));
  // The table is stored only after loading has finished, so an exception on the way leaves no
  // entry and the next call tries again.
  cache[key] = table;
  return table;
}

// The order of the steps matters. Prefabs are registered before the script asks for them, the
// banner's room is reserved before the gallery copies it, and the rate prompt exists before the
// back keys and the recorder take hold of it. The click sound is added at the very end because it
// goes through the buttons that exist by then.
void BuildPlayScene(Scene& scene, const PlaySceneOptions& options) {
  // Process-wide components: made once, kept across reloads.
  EnsureComponent<SerializeEventHandler>(scene, "SerializeEventHandler")->keepAcrossScenes = true;
  EnsureComponent<TrackerController>(scene, "TrackerController");
  // The network has to be there before ConnectTimeLapse searches for it; otherwise the recorder
  // would not know of the house cards.
  EnsureAdManager(scene, options);

  scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
  GameObject* uiAudio = scene.CreateObject("UIAudio");
  auto* clicks = uiAudio->AddComponent<OneShotUIAudioHandler>();
  // The clip of this source is used once more at the end of the function, as the click of every
  // button.
  clicks->audioSource = AddSource(scene, "Clicks", uiAudio, "button_click", AudioGroup::Effect, false);

  // ---- camera ----
  GameObject* cameraObject = scene.CreateObject("Main Camera");
  cameraObject->transform().localPosition = {0.0f, 0.0f, CameraMotion::kCameraZ};
  // The camera is made before the UI, since the canvas, the play screen, the photo backdrop and
  // the loading screen are all given a pointer to it.
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->orthographicSize = kStartOrthographicSize;
  camera->backgroundColor = kPaperColour;
  auto* cameraMotion = cameraObject->AddComponent<CameraMotion>();

  // ---- materials the game controller tints and fades ----
  auto dotMaterial = std::make_shared<Material>(ShaderKind::UnlitTexture, "GuideDots");
  // The same material object is handed to the outline prefabs and to the script, so both sides
  // hold one shared material and not two alike.
  dotMaterial->SetMainColor(kGuideColour);
  if (SpritePtr dot = Assets::GetSprite("guide_dot")) dotMaterial->SetMainTexture(dot->texture);
  auto colorDrawMaterial = std::make_shared<Material>(ShaderKind::Draw, "ColorDraw");
  auto textureDrawMaterial = std::make_shared<Material>(ShaderKind::UnlitTexture, "TextureDraw");
  auto decorOutlineMaterial = std::make_shared<Material>(ShaderKind::UnlitTexture, "DecorOutline");
  decorOutlineMaterial->SetMainColor({0.12f, 0.12f, 0.14f, 1.0f});
  auto decorSpriteMaterial = std::make_shared<Material>(ShaderKind::Sprite, "DecorSprite");

  // ---- templates ----
  AudioMixerGroup* effects = AudioMixer::Main().FindGroup("Master/Effect");
  // Must come before the script is set up: the line marks are instantiated and the outline, area
  // and pencil templates are looked up from the registered prefabs. The skin names give the
  // pencils their numbers.
  RegisterOutlinePrefabs(scene, OutlineAssetsFromStore(SkinNames(), dotMaterial, effects));
  SpritePtr brush = Assets::GetSprite("brush_round");
  SpritePtr tile = Assets::GetSprite("pattern_tile");
  // A missing brush or pattern sprite is passed on as a null texture, so the sprite itself is
  // never dereferenced.
  RegisterColourPrefabs(scene, MakeColourAssets(brush ? brush->texture : nullptr, tile ? tile->texture : nullptr,
                                                textureDrawMaterial, colorDrawMaterial));

  // ---- UI ----
  GameObject* canvasRoot = CreateUIObject(scene, "Canvas");
  // The game's camera renders its UI too: while the loading screen has it off, the UI is gone as well.
  canvasRoot->AddComponent<Canvas>()->worldCamera = camera;
  UiAssets ui = UiAssets::FromLoaded();
  PlayUI hud = BuildPlayUI(scene, canvasRoot, ui, camera);
  // Runs before the gallery is built, because the gallery's layout takes its bottom reserve from
  // this one.
  LeaveRoomForTheBanner(hud);
  ConfigureCameraMotion(*cameraMotion, *camera, hud);
  BuildPhotoBackdrop(scene, *camera, *cameraMotion, ui);
  CoolEffect* coolEffect = BuildCoolEffect(scene, ui);

  std::filesystem::path content = options.contentDir.empty() ? std::filesystem::path(DefaultContentDir())
                                                             : std::filesystem::path(options.contentDir);
  std::shared_ptr<const LevelCollection> levels = SharedLevelTable(content);
  // The number of gallery templates fixes how many entries are built, how many are bound to
  // thumbnails and which indexes are valid for both.
  const int galleryCount = static_cast<int>(levels->levelGalleryTemplates.size());
  // The regular levels' own controls, which the gallery puts away while a picture is played: the top bar.
  GalleryUI galleryUi =
      BuildGalleryUI(scene, GalleryUiAssets::FromLoaded(), galleryCount, hud.hud->playTopCanvasGroup.get());
  if (hud.layout && galleryUi.layout) {  // the list ends above the banner's strip, as the play screen does
    galleryUi.layout->bottomReserve = hud.layout->bottomReserve;
    galleryUi.layout->Apply();
  }
  GalleryPopup* gallery = galleryUi.popup;
  hud.hud->galleryPopup = gallery;
  // The thumbnails outlive scene reloads; the new entries are bound to them again.
  auto* thumbnails = EnsureComponent<GalleryThumbnails>(scene, "GalleryThumbnails");
  scene.DontDestroyOnLoad(thumbnails->gameObject());
  // The thumbnails object may come from an earlier scene, so it is given the current table before
  // the new entries are bound.
  thumbnails->levelCollection = levels;
  game_automation::RegisterGallery(galleryUi);
  if (hud.galleryDoneButton)
    automation::Registry::RegisterWidget("buttonGalleryDone",
                                         Ref<RectTransform>(hud.galleryDoneButton->GetComponent<RectTransform>()));
  // Entry i takes the line art and the finished image at the same index, so both lists must hold
  // at least galleryCount images in the order of the level table.
  for (int i = 0; i < galleryCount; ++i)
    thumbnails->Bind(i, galleryUi.lineArtImages[static_cast<std::size_t>(i)],
                     galleryUi.finishedImages[static_cast<std::size_t>(i)]);
  if (hud.galleryButton) {
    Ref<GalleryPopup> g = gallery;
    hud.galleryButton->onClick.AddListener([g] {
      if (g) g->Show();
    });
  }
  SettingsUIController* settings = BuildSettingsPopup(scene, canvasRoot, SettingsPopupAssets::FromLoaded());
  if (hud.settingsButton) {
    Ref<SettingsUIController> panel = settings;
    hud.settingsButton->onClick.AddListener([panel] {
      if (panel) panel->Show();
    });
  }
  AlbumPopup* album = BuildAlbumPopup(scene, canvasRoot, AlbumPopupAssets::FromLoaded(), HouseAdNetwork::kBannerHeight);
  if (hud.albumButton) {
    Ref<AlbumPopup> panel = album;
    hud.albumButton->onClick.AddListener([panel] {
      if (panel) panel->Show();
    });
  }
  LoadingController* loading = BuildLoadingScreen(scene, camera, LoadingScreenAssets::FromLoaded());

  // ---- the game controller ----
  GameObject* game = scene.CreateObject("Game");
  auto* script = game->AddComponent<Script>();
  // From here on the script is filled with what was built above. It is the common link between the
  // camera, materials, screens and sounds, so a new part that the game needs is stored here as
  // well.
  script->captureImageUIController = hud.card;
  script->cameraMotion = cameraMotion;
  script->mainCamera = camera;
  script->dotMaterial = dotMaterial;
  script->colorDrawMaterial = colorDrawMaterial;
  script->textureDrawMaterial = textureDrawMaterial;
  script->decorOutlineMaterial = decorOutlineMaterial;
  script->decorSpriteMaterial = decorSpriteMaterial;
  script->coolEffect = coolEffect;
  script->levelCollection = levels;
  // The instantiated marks are used without a test, so both mark prefabs must be registered by
  // now.
  script->startLineMark = scene.Instantiate(kStartLineMarkPrefab)->GetComponent<LineMark>();
  script->endLineMark = scene.Instantiate(kEndLineMarkPrefab)->GetComponent<LineMark>();
  // Templates are copied by value into the script, and a prefab that is not registered leaves the
  // script's own empty template in place.
  if (const Prefab* p = scene.FindPrefab(kMasterOutlinePrefab)) script->masterOutlineTemplate = *p;
  if (const Prefab* p = scene.FindPrefab(kColorAreaPrefab)) script->colorAreaTemplate = *p;
  script->musicSFX = AddSource(scene, "Music", game, "music_loop", AudioGroup::Music, true);
  script->popSFX = AddSource(scene, "Pop", game, "pop", AudioGroup::Effect, false);
  script->playUIController = hud.hud;
  script->loadingController = loading;
  // The gallery's unseen first drawing counts only once the loading screen is gone and the UI is drawn.
  Ref<LoadingController> loadingRef = loading;
  // The warm-up counts as soon as the loading screen is either destroyed or inactive; an inactive
  // parent is enough, as the whole hierarchy is asked.
  gallery->warmUpCounts = [loadingRef] { return !loadingRef || !loadingRef->gameObject()->activeInHierarchy(); };
  // The templates are appended in skin order, so a template's position equals its skin number as
  // long as each skin has a prefab. A skin without one is skipped and the later templates move
  // down by one.
  for (int i = 0; i < static_cast<int>(SkinNames().size()); ++i) {
    if (const Prefab* p = scene.FindPrefab(PencilPrefabName(i))) script->pencilTemplates.push_back(*p);
  }
  script->galleryPopup = gallery;
  auto* tutorial = game->AddComponent<FirstLevelTutorial>();
  tutorial->script = script;
  tutorial->hint = BuildTutorialHint(scene, hud, ui);
  if (tutorial->hint->skipButton)
    automation::Registry::RegisterWidget("tutorialSkip", Ref<RectTransform>(tutorial->hint->skipButton->gameObject()->GetComponent<RectTransform>()));
  // Built only with --dev, and after the script exists, since the controls store their level field
  // in it and call its methods.
  if (options.dev) BuildDevControls(scene, canvasRoot, script);

  // Stored in the script right away, because AddBackKeys and ConnectTimeLapse below read the
  // prompt from there and not from a local variable.
  script->ratePopup =
      BuildRatePopup(scene, canvasRoot, RatePopupAssets::FromLoaded(),
                     options.storeUrl.empty() ? DefaultStoreUrl() : options.storeUrl);

  SkinPopup* skins = BuildSkinPopup(scene, canvasRoot, SkinPopupAssets::FromLoaded(SkinNames()));
  Ref<Script> s = script;
  Ref<PlayUIController> hudRef = hud.hud;
  // The new value passed in is not used; the callback only tells the screen controls and then the
  // picture that the setting has changed.
  settings->OnColourAidChanged = [s, hudRef](bool) {
    if (hudRef) hudRef->RefreshColourAid();
    if (s) s->ApplyColourAid();
  };
  skins->OnSkinChanged = [s] {
    if (s) s->ReloadPencilInstance();
  };
  if (hud.skinButton) {
    Ref<SkinPopup> popup = skins;
    Ref<PlayUIController> badge = hud.hud;
    // Opening the panel works out again whether a skin waits; the badge follows at once.
    hud.skinButton->onClick.AddListener([popup, badge] {
      if (!popup) return;
      // Show has to come first, as it updates isNotifySkin; read earlier, the badge would still
      // show the old state.
      popup->Show();
      if (badge && UserData::current) badge->SetNotificationSkinPen(UserData::current->isNotifySkin);
    });
  }

  // Called once all these panels exist. A null panel is accepted and simply gets no handler.
  AddBackKeys(gallery, settings, script->ratePopup.get(), skins);
  ConnectTimeLapse(scene, script, gallery, settings, skins, album);
  // The album's large view closes before the panel itself.
  Ref<AlbumPopup> albumRef = album;
  // Esc uses the album's own Close for both of its stages, so one handler on the panel is enough.
  AddBack(album->gameObject(), [albumRef] { return albumRef && albumRef->isShown(); }, [albumRef] { albumRef->Close(); });

  // Every tap on a button clicks, through the effects group (so the sound switch silences it).
  ButtonClickSoundEffect::AddToEveryButton(scene, clicks->audioSource ? clicks->audioSource->clip : nullptr);
}

void RegisterGameAutomation(Scene& scene, const PlaySceneOptions& options) {
  // Registers the game's automation separately from the build, with the developer flag deciding
  // nothing here but being passed on.
  game_automation::Register(scene, options.dev);
}

}  // namespace db
