/*
 * Assembles the play screen in code as trees of game objects: the helpers create elements, attach
 * images, texts and buttons, and store the resulting pointers in the HUD controller, in the PlayUI
 * handed back to the caller and in the PlayLayout that repositions them. BuildPlayUI comes first,
 * because the tutorial hint hangs under the root it returns and the camera set-up reads its corner
 * markers. Siblings are drawn in creation order, so moving a call can put one part in front of
 * another. Button handlers hold raw pointers to a component higher up in the same tree. The pop-up
 * and the backdrop are built apart, as world objects with sprite renderers.
 */
#include "screens/play_ui_builder.h"

#include <string>
#include <utility>

#include "platform/media/assets.h"
#include "outline/colour_symbol.h"
#include "platform/media/effects.h"
#include "screens/ui_factory.h"

namespace db {

namespace {

constexpr Rgba kInk = Hex(0x4A2470);        // titles and numbers
constexpr Rgba kSoftInk = Hex(0x8A7BA8);    // captions
constexpr Rgba kTopStrip = Hex(0x9B8CFF);   // the top bar's strip until a win recolours it
constexpr Rgba kPraise = Hex(0xFF5C8A);
constexpr Rgba kBackdrop = Hex(0xF4EFFF);   // behind the photo card
// Shared by the confetti rain and the praise firework, so a change here shows in both.
const std::vector<Rgba> kPartyColours = {Hex(0xFF5C8A), Hex(0xFFC93C), Hex(0x4CD07D), Hex(0x4C8DFF),
                                         Hex(0x9A6BFF), Hex(0xFF9A3C), Hex(0x2FC4C4)};

// Anchors are fractions of the parent with y going up: 0 is the left or bottom edge, 1 the right
// or top. Positions count from that point, so things below the top edge have a negative y: the
// avatar's {118, -128} lies 118 right of and 128 below the top left corner.
const Vec2 kTop{0.5f, 1.0f}, kTopLeft{0.0f, 1.0f}, kTopRight{1.0f, 1.0f}, kBottom{0.5f, 0.0f}, kCentre{0.5f, 0.5f};

// A zero-size element used for its position alone: a pair of markers gives the camera two opposite
// corners of a rectangle.
RectTransform* Marker(Scene& scene, const char* name, GameObject* parent, Vec2 anchor, Vec2 position) {
  return Element(scene, name, parent, anchor, position, {0.0f, 0.0f})->GetComponent<RectTransform>();
}

// A round badge with a picture inside: the avatar and the level icon.
Image* Badge(Scene& scene, const char* name, GameObject* parent, Vec2 anchor, Vec2 position, float size,
             float inner, const UiAssets& a) {
  GameObject* badge = Element(scene, name, parent, anchor, position, {size, size});
  AddImage(badge, a.badge);
  // Raised by 4% of the badge's size, which is 6.72 units for a 168-unit badge, and made smaller
  // than the badge so that the rim shows.
  GameObject* picture = Element(scene, "Picture", badge, kCentre, {0.0f, size * 0.04f}, {inner, inner});
  // The inner picture is returned, still without a sprite, because that is what changes per level.
  // Callers that place the whole badge must step up to its parent.
  return AddImage(picture, nullptr);
}

RectTransform* RectOf(GameObject* obj) { return obj->GetComponent<RectTransform>(); }
RectTransform* RectOf(Component* c) { return c->gameObject()->GetComponent<RectTransform>(); }

// The strip goes straight under the root and the rest under PlayTop. HidePlay fades PlayTop
// through its canvas group, so the strip stays on screen, where ShowWin recolours and moves it. On
// a tablet the side buttons start 26 units higher, for example at -292 instead of -318.
void BuildTopBar(Scene& scene, GameObject* root, const UiAssets& a, bool tablet, PlayUIController& hud, PlayUI& ui,
                 PlayLayout& layout) {
  GameObject* strip = Element(scene, "TopBackground", root, kTop, {0.0f, 0.0f}, {0.0f, 540.0f});
  auto* stripRect = strip->GetComponent<RectTransform>();
  // Anchors at both top corners make the width follow the root. From then on sizeDelta.x is added
  // to the parent's width instead of being the width itself, so 240 makes the strip 240 units
  // wider than the root. The size and the position are therefore set after the anchors.
  stripRect->SetAnchors(kTopLeft, kTopRight);
  stripRect->sizeDelta = {240.0f, 540.0f};
  stripRect->SetAnchoredPosition({0.0f, tablet ? PlayUIController::kPlayTopYTablet : PlayUIController::kPlayTopY});
  hud.topBackgroundImage = AddImage(strip, a.topWave, kTopStrip);
  // The wave stretches to fill its rectangle; keeping the sprite's proportions would leave part of
  // the strip bare whenever the two shapes differ.
  hud.topBackgroundImage->preserveAspect = false;
  layout.topStrip = stripRect;

  GameObject* top = Filler(scene, "PlayTop", root);
  hud.playTopCanvasGroup = top->AddComponent<CanvasGroup>();

  hud.avatarImage = Badge(scene, "Avatar", top, kTopLeft, {118.0f, -128.0f}, 168.0f, 148.0f, a);
  hud.iconImage = Badge(scene, "LevelIcon", top, kTopRight, {-118.0f, -128.0f}, 168.0f, 112.0f, a);
  // Badge handed back the inner picture, so the parent is the round badge that the layout has to
  // move.
  layout.avatar = RectOf(hud.avatarImage->transform().parent());
  layout.levelIcon = RectOf(hud.iconImage->transform().parent());

  GameObject* plate = Element(scene, "LevelPlate", top, kTop, {0.0f, -133.0f}, {540.0f, 186.0f});
  AddImage(plate, a.plate, Hex(0xFFFFFF, 0.96f))->preserveAspect = false;
  layout.levelPlate = RectOf(plate);
  hud.textLevel = AddText(Element(scene, "TextLevel", plate, kCentre, {0.0f, 30.0f}, {500.0f, 84.0f}), "LEVEL 1",
                          66.0f, true, kInk);
  // Empty here: SetLevelStart writes a random line at each level start.
  hud.textEncourage = AddText(Element(scene, "TextEncourage", plate, kCentre, {0.0f, -40.0f}, {510.0f, 60.0f}),
                              "", 40.0f, false, kSoftInk);

  GameObject* gallery = Element(scene, "GalleryButton", top, kTopLeft, {96.0f, tablet ? -292.0f : -318.0f}, {124.0f, 124.0f});
  AddImage(gallery, a.galleryButton, {1, 1, 1, 1}, true);
  // Added as a bare component with no handler, unlike the buttons made with AddButton; the caller
  // binds it through ui. Skin, settings and album are made the same way.
  ui.galleryButton = gallery->AddComponent<Button>();
  // The controller's ShakeButton moves this same rectangle that the layout places, so the two
  // share one position.
  hud.rectTransformGallery = gallery->GetComponent<RectTransform>();
  layout.galleryButton = RectOf(gallery);

  GameObject* skin = Element(scene, "SkinButton", top, kTopRight, {-96.0f, tablet ? -292.0f : -318.0f}, {124.0f, 124.0f});
  AddImage(skin, a.skinButton, {1, 1, 1, 1}, true);
  ui.skinButton = skin->AddComponent<Button>();
  layout.skinButton = RectOf(skin);
  // A child of the skin button, so it moves along with it, 44 units right of and above its centre.
  // It stays off until SetNotificationSkinPen turns it on.
  GameObject* notify = Element(scene, "NewSkin", skin, kCentre, {44.0f, 44.0f}, {54.0f, 54.0f});
  hud.newPenskinNotification = AddImage(notify, a.notify);
  notify->SetActive(false);

  // 140 units below the skin button on both screen shapes (-458 against -318, or -432 against
  // -292), which leaves a gap of 16 between buttons 124 high.
  GameObject* settings = Element(scene, "SettingsButton", top, kTopRight, {-96.0f, tablet ? -432.0f : -458.0f}, {124.0f, 124.0f});
  AddImage(settings, a.settingsButton, {1, 1, 1, 1}, true);
  ui.settingsButton = settings->AddComponent<Button>();
  layout.settingsButton = RectOf(settings);

  // The same 140-unit step, taken sideways from the gallery button: 236 against 96.
  GameObject* album = Element(scene, "AlbumButton", top, kTopLeft, {236.0f, tablet ? -292.0f : -318.0f}, {124.0f, 124.0f});
  AddImage(album, a.albumButton, {1, 1, 1, 1}, true);
  ui.albumButton = album->AddComponent<Button>();
  layout.albumButton = RectOf(album);
}

// The loop index ties together the controller's image fields, ui.colorButtons, the colour marks
// and the symbol sprites, and it is the number ChooseColor receives. 0, 1 and 2 must therefore
// mean A, B and C in all of them.
void BuildColourButtons(Scene& scene, GameObject* root, const UiAssets& a, PlayUIController& hud, PlayUI& ui,
                        PlayLayout& layout) {
  GameObject* group = Element(scene, "ColorButtons", root, kBottom, {0.0f, 200.0f}, {960.0f, 260.0f});
  hud.colorButtonsCanvasGroup = group->AddComponent<CanvasGroup>();
  // Transparent as well as inactive: ShowColorButtons fades up from the alpha it finds, so
  // starting at 1 would lose the first fade-in.
  hud.colorButtonsCanvasGroup->alpha = 0.0f;
  layout.colourGroup = RectOf(group);
  const char* names[3] = {"ColorButtonA", "ColorButtonB", "ColorButtonC"};
  // Pointers to the controller's three separate fields, so that the loop can fill them by index.
  Ref<Image>* images[3] = {&hud.imageColorButtonA, &hud.imageColorButtonB, &hud.imageColorButtonC};
  PlayUIController* h = &hud;
  for (int i = 0; i < 3; ++i) {
    // The centres land at -300, 0 and 300, so discs 232 wide leave 68 units between neighbours.
    GameObject* b = Element(scene, names[i], group, kCentre, {static_cast<float>(i - 1) * 300.0f, 0.0f}, {232.0f, 232.0f});
    *images[i] = AddImage(b, a.colorDisc, {1, 1, 1, 1}, true);
    // The index is captured by value, so each button keeps its own number; a reference would
    // dangle once the loop ends.
    ui.colorButtons[static_cast<std::size_t>(i)] = AddButton(b, [h, i] { h->ChooseColor(i); });
    layout.colourButtons[i] = RectOf(b);
    // As a child of the button, the ring swells with it when MarkChosenButton scales the chosen
    // one.
    AddImage(Element(scene, "Ring", b, kCentre, {0.0f, 0.0f}, {232.0f, 232.0f}), a.colorRing, Hex(0xFFFFFF, 0.9f));
    // The colour-blind aid: the button's shape above the colour's name, both inside the disc.
    PlayUIController::ColourMarks& m = hud.colourMarks[static_cast<std::size_t>(i)];
    // One parent for the three marks lets RefreshColourAid switch them with a single SetActive.
    GameObject* marks = Filler(scene, "ColourAid", b);
    m.root = marks;
    const auto& sym = a.colourSymbols[static_cast<std::size_t>(i)];
    // (The disc's face is a circle of radius 99 whose centre sits 9 units above the button's.)
    m.edge = AddImage(Element(scene, "SymbolEdge", marks, kCentre, {0.0f, 44.0f}, {80.0f, 80.0f}), sym[1]);
    // Created after the edge and at the same place, so the filled shape is drawn over the outline.
    // The upper corners of its box are at (40, 84), which is 40 across and 75 up from the disc's
    // centre: a distance of 85, inside the radius of 99.
    m.symbol = AddImage(Element(scene, "Symbol", marks, kCentre, {0.0f, 44.0f}, {80.0f, 80.0f}), sym[0]);
    m.name = AddText(Element(scene, "Name", marks, kCentre, {0.0f, -30.0f}, {PlayUIController::kNameWidth, 70.0f}),
                     "", PlayUIController::kNameFontSize, true, PlayUIController::kDarkInk);
    marks->SetActive(false);
  }
  group->SetActive(false);

  GameObject* done = Element(scene, "DoneButton", root, kBottom, {0.0f, 200.0f}, {250.0f, 250.0f});
  // The tint's own alpha starts at 0, because this button has no canvas group:
  // SetColorDrawDoneButtonEnabled activates the object and fades the image itself.
  hud.drawColorDoneButton = AddImage(done, a.doneButton, {1, 1, 1, 0}, true);
  hud.buttonDone = ui.doneButton = AddButton(done, [h] { h->ColorDrawDone(); });
  layout.doneButton = RectOf(done);
  done->SetActive(false);
}

void BuildCard(Scene& scene, GameObject* root, const UiAssets& a, Camera* camera, PlayUI& ui, PlayLayout& layout) {
  GameObject* cardObj = Filler(scene, "WinCard", root);
  auto* card = cardObj->AddComponent<CaptureImageUIController>();
  // This group covers the photo and the card body together, so one alpha fades the whole card.
  card->canvasGroup = cardObj->AddComponent<CanvasGroup>();
  card->mainCamera = camera;
  ui.card = card;

  // The photo: the camera frames the finished picture into the frame's window (between p3 and p4) and
  // turns with it, so the picture lies in the frame as the frame leans. The layout places and sizes it.
  GameObject* photo = Element(scene, "PhotoFrame", cardObj, kCentre, {0.0f, 0.0f}, {640.0f, 640.0f});
  // Taken from the camera's own constant, so that a change of the tilt there reaches the frame
  // too.
  photo->transform().localEulerAngles.z = -CameraMotion::kCompletedTiltDegrees;
  ui.captureImage = AddImage(photo, a.photoFrame);
  ui.captureImage->preserveAspect = false;
  // The window is 520 units square, from -260 to 260, which leaves a border of 60 inside the
  // 640-unit frame. The markers are children of the photo, so they move and turn with it.
  ui.p3 = Marker(scene, "P3", photo, kCentre, {-260.0f, -260.0f});
  ui.p4 = Marker(scene, "P4", photo, kCentre, {260.0f, 260.0f});
  layout.photoFrame = RectOf(photo);
  card->photoFrame = RectOf(photo);
  GameObject* tape = Element(scene, "Tape", photo, kCentre, {0.0f, 298.0f}, {220.0f, 70.0f});
  // A child's angle adds to its parent's, so this is 4 degrees relative to the leaning photo, not
  // to the screen.
  tape->transform().localEulerAngles.z = 4.0f;
  AddImage(tape, a.tape);

  GameObject* body = Filler(scene, "CardBody", cardObj);
  // The body starts at 60% of its size. The photo is outside this subtree, so scaling the body
  // leaves the frame and its two markers alone, and the window the camera aims at does not change.
  body->transform().localScale = {0.6f, 0.6f, 1.0f};
  card->mainObject = body->GetComponent<RectTransform>();

  // The avatar, name, icon and score panel are all created at the centre, on top of one another.
  // The layout spreads them out through the rectangles stored below, so a part added here needs a
  // place there too.
  card->avatarImage = Badge(scene, "CardAvatar", body, kCentre, {0.0f, 0.0f}, 236.0f, 210.0f, a);
  card->textName = AddText(Element(scene, "TextName", body, kCentre, {0.0f, 0.0f}, {420.0f, 72.0f}), "", 56.0f, true, kInk);
  card->iconImage = Badge(scene, "CardIcon", body, kCentre, {0.0f, 0.0f}, 140.0f, 96.0f, a);
  layout.cardAvatar = RectOf(card->avatarImage->transform().parent());
  layout.cardName = RectOf(card->textName.get());
  layout.cardIcon = RectOf(card->iconImage->transform().parent());

  GameObject* score = Element(scene, "ScorePanel", body, kCentre, {0.0f, 0.0f}, {980.0f, 412.0f});
  layout.scorePanel = RectOf(score);
  AddImage(score, a.scorePanel)->preserveAspect = false;
  card->textComment = AddText(Element(scene, "TextComment", score, kCentre, {0.0f, 92.0f}, {920.0f, 150.0f}), "", 62.0f,
                              true, kPraise);
  AddText(Element(scene, "AccuracyLabel", score, kCentre, {-190.0f, -42.0f}, {460.0f, 60.0f}), "ACCURACY", 40.0f, true,
          kSoftInk, Text::Alignment::MiddleLeft);
  card->textAccuracy = AddText(Element(scene, "TextAccuracy", score, kCentre, {250.0f, -42.0f}, {340.0f, 70.0f}), "",
                               58.0f, true, kInk, Text::Alignment::MiddleRight);
  GameObject* bar = Element(scene, "AccuracyBar", score, kCentre, {0.0f, -122.0f}, {860.0f, 64.0f});
  AddImage(bar, a.barBack)->preserveAspect = false;
  GameObject* fill = Filler(scene, "Fill", bar);
  Image* fillImage = AddImage(fill, a.barFill);
  fillImage->preserveAspect = false;
  // The bar is cropped, not resized: filled horizontally from the left, a fillAmount of 0.5 shows
  // the left half of the sprite and 0 shows nothing. The fill origin and method have to agree for
  // it to grow rightwards.
  fillImage->type = Image::Type::Filled;
  fillImage->fillMethod = Image::FillMethod::Horizontal;
  fillImage->fillOrigin = Image::kOriginLeft;
  fillImage->fillAmount = 0.0f;
  card->accuracyImage = fillImage;

  // Switched off after its parts are stored, so the layout can still place them before the card is
  // first shown.
  cardObj->SetActive(false);
}

ParticleSystem* Confetti(Scene& scene, GameObject* parent, const UiAssets& a) {
  // Anchored 80 units above the top edge, so the pieces come into view from outside the screen.
  GameObject* obj = Element(scene, "ConfettiRain", parent, kTop, {0.0f, 80.0f}, {0.0f, 0.0f});
  auto* ps = obj->AddComponent<ParticleSystem>();
  // The preset comes first and the fields after it, so the values below hold even where the preset
  // sets the same ones.
  ps->ConfigureConfetti(1300.0f, 80.0f, 520.0f, 38.0f);
  ps->sprites = a.confetti;
  ps->colors = kPartyColours;
  // A fixed seed, different from those of the other three particle systems built here.
  ps->seed = 11;
  return ps;
}

ParticleSystem* Sparkles(Scene& scene, GameObject* parent, const UiAssets& a) {
  // The burst starts where the banner is built, 190 units below the top edge.
  GameObject* obj = Element(scene, "BannerSparkles", parent, kTop, {0.0f, -190.0f}, {0.0f, 0.0f});
  auto* ps = obj->AddComponent<ParticleSystem>();
  ps->ConfigureBurst(34, 900.0f, 1.3f, 56.0f);
  ps->sprites = {a.star, a.sparkle};
  ps->colors = {Hex(0xFFFFFF), Hex(0xFFE66B), Hex(0xFFC93C)};
  // With y pointing up, a negative value pulls the sparks down again after they fly apart.
  ps->gravity = {0.0f, -700.0f};
  ps->seed = 23;
  return ps;
}

Button* WideButton(Scene& scene, const char* name, GameObject* parent, Vec2 at, const char* label, const UiAssets& a,
                   std::function<void()> onClick) {
  GameObject* obj = Element(scene, name, parent, kBottom, at, {440.0f, 165.0f});
  AddImage(obj, a.nextButton, {1, 1, 1, 1}, true)->preserveAspect = false;
  // The label's box runs from -194 to 126 in a button that reaches from -220 to 220, which keeps
  // 94 units on the right free of text.
  AddText(Element(scene, "Label", obj, kCentre, {-34.0f, 10.0f}, {320.0f, 90.0f}), label, 62.0f, true, Hex(0xFFFFFF));
  return AddButton(obj, std::move(onClick));
}

// NormalWin and GalleryWin are two alternative button sets under Bottom, and ShowWin activates one
// of them each time. What both kinds of win need belongs directly under Bottom.
void BuildWinPanel(Scene& scene, GameObject* root, const UiAssets& a, PlayUIController& hud, PlayUI& ui,
                   PlayLayout& layout) {
  // One height for the whole bottom row, so the buttons of both sets start level.
  const float buttonsY = 196.0f;
  GameObject* win = Filler(scene, "LevelCompleted", root);
  hud.levelCompletedObject = win;

  // Created before Top and Bottom, so the particles are drawn behind the banner and the buttons.
  GameObject* party = Filler(scene, "Confetti", win);
  auto* group = party->AddComponent<ParticleSystemGroup>();
  // A braced list is evaluated from left to right, so the rain is created first and the sparkles
  // come to lie over it.
  group->systems = {Confetti(scene, party, a), Sparkles(scene, party, a)};
  hud.confettiVFX = group;

  GameObject* top = Filler(scene, "Top", win);
  hud.levelCompletedTopCanvasGroup = top->AddComponent<CanvasGroup>();
  // The banner has to stay Top's first child: ShowWin stretches whatever GetChild(0) returns.
  GameObject* banner = Element(scene, "Banner", top, kTop, {0.0f, -190.0f}, {820.0f, 220.0f});
  AddImage(banner, a.ribbon);
  layout.banner = RectOf(banner);
  AddText(Element(scene, "Title", banner, kCentre, {0.0f, 14.0f}, {620.0f, 100.0f}), "COMPLETED!", 74.0f, true,
          Hex(0xFFFFFF));

  GameObject* bottom = Filler(scene, "Bottom", win);
  hud.levelCompletedBottomCanvasGroup = bottom->AddComponent<CanvasGroup>();
  PlayUIController* h = &hud;

  GameObject* normal = Filler(scene, "NormalWin", bottom);
  hud.buttonNormalWin = normal;
  // Stored twice on purpose of use: the controller shakes the button, while ui hands it to the
  // caller.
  hud.buttonNext = ui.nextButton = WideButton(scene, "ButtonNext", normal, {92.0f, buttonsY}, "NEXT", a, [h] { h->NextLevel(); });
  GameObject* replay = Element(scene, "ButtonReplay", normal, kBottom, {-262.0f, buttonsY}, {165.0f, 165.0f});
  AddImage(replay, a.replayButton, {1, 1, 1, 1}, true);
  hud.buttonReplay = ui.replayButton = AddButton(replay, [h] { h->ReplayLevel(); });
  // The time-lapse: the level played again as it was drawn.
  GameObject* watch = Element(scene, "ButtonWatch", normal, kBottom, {-415.0f, buttonsY}, {150.0f, 150.0f});
  AddImage(watch, a.colorDisc, Hex(0x4FA3E0), true);
  AddText(Element(scene, "Label", watch, kCentre, {6.0f, 0.0f}, {110.0f, 110.0f}), "\u25B6", 62.0f, true, Hex(0xFFFFFF));
  layout.watchButton = RectOf(watch);
  hud.buttonWatch = ui.watchButton = AddButton(watch, [h] { h->WatchLevel(); });
  // Hidden until SetWatchAvailable(true), since a win does not by itself turn this button on.
  watch->SetActive(false);
  layout.nextButton = RectOf(ui.nextButton);
  layout.replayButton = RectOf(replay);

  GameObject* gallery = Filler(scene, "GalleryWin", bottom);
  hud.buttonGalleryWin = gallery;
  ui.galleryDoneButton = WideButton(scene, "ButtonGalleryDone", gallery, {0.0f, buttonsY}, "DONE", a,
                                    [h] { h->DoneGalleryLevel(); });
  layout.galleryDoneButton = RectOf(ui.galleryDoneButton);
  // Just the state before the first win; ShowWin sets both button sets each time.
  gallery->SetActive(false);

  // After a level and after a gallery picture alike.
  GameObject* save = Element(scene, "ButtonSave", bottom, kBottom, {400.0f, buttonsY}, {165.0f, 165.0f});
  AddImage(save, a.saveButton, {1, 1, 1, 1}, true);
  hud.buttonSave = ui.saveButton = AddButton(save, [h] { h->SaveWin(); });
  layout.saveButton = RectOf(save);

  win->SetActive(false);
}

}  // namespace

// Looks the art up by name. The single slots keep whatever comes back, null included, while the
// two lists further down take only sprites that were found.
UiAssets UiAssets::FromLoaded() {
  UiAssets a;
  a.topWave = Assets::GetSprite("hud_top_wave");
  a.badge = Assets::GetSprite("hud_badge");
  a.plate = Assets::GetSprite("hud_plate");
  a.scorePanel = Assets::GetSprite("hud_score_panel");
  a.photoFrame = Assets::GetSprite("hud_photo_frame");
  a.tape = Assets::GetSprite("hud_tape");
  a.ribbon = Assets::GetSprite("hud_ribbon");
  a.barBack = Assets::GetSprite("hud_bar_back");
  a.barFill = Assets::GetSprite("hud_bar_fill");
  a.notify = Assets::GetSprite("hud_notify");
  a.galleryButton = Assets::GetSprite("hud_button_gallery");
  a.skinButton = Assets::GetSprite("hud_button_skin");
  a.settingsButton = Assets::GetSprite("hud_button_settings");
  a.albumButton = Assets::GetSprite("hud_button_album");
  a.colorDisc = Assets::GetSprite("color_button_disc");
  a.colorRing = Assets::GetSprite("color_button_ring");
  for (int i = 0; i < 3; ++i)
    a.colourSymbols[static_cast<std::size_t>(i)] = {Assets::GetSprite(ColourSymbol::SpriteName(i, false)),
                                                    Assets::GetSprite(ColourSymbol::SpriteName(i, true))};
  a.doneButton = Assets::GetSprite("button_done");
  a.nextButton = Assets::GetSprite("button_next");
  a.replayButton = Assets::GetSprite("button_replay");
  a.saveButton = Assets::GetSprite("button_save");
  a.star = Assets::GetSprite("star_gold");
  a.sparkle = Assets::GetSprite("sparkle");
  a.whiteSquare = Assets::GetSprite("white_square");
  // Leaving out nulls keeps the list usable as it is. If no name is found it stays empty, a case
  // BuildCoolEffect handles for the praise words.
  for (const char* n : {"confetti_rect", "confetti_circle", "confetti_triangle", "confetti_ribbon"})
    if (auto s = Assets::GetSprite(n)) a.confetti.push_back(s);
  for (const char* n : {"hud_word_great", "hud_word_cool", "hud_word_awesome", "hud_word_super", "hud_word_nice"})
    if (auto s = Assets::GetSprite(n)) a.praiseWords.push_back(s);
  a.levelComplete = Assets::GetSound("level_complete");
  return a;
}

PlayUI BuildPlayUI(Scene& scene, GameObject* canvasRoot, const UiAssets& assets, Camera* mainCamera) {
  Scene::BuildScope scope(scene);
  PlayUI ui;
  // Decides the starting heights of the top bar. The controller works out its own flag in Awake
  // with the same function, so the two agree for the same screen size.
  const bool tablet = PlayUIController::IsTabletScreen(Screen::width(), Screen::height());
  ui.canvasRect = canvasRoot->GetComponent<RectTransform>();

  GameObject* root = Filler(scene, "PlayUI", canvasRoot);
  ui.root = root;
  PlayUIController* hud = root->AddComponent<PlayUIController>();
  ui.hud = hud;
  auto* sfx = root->AddComponent<AudioSource>();
  sfx->clip = assets.levelComplete;
  // Routed through the effects group, so that the group's settings apply to the win sound too.
  sfx->outputAudioMixerGroup = AudioMixer::Main().FindGroup("Master/Effect");
  hud->levelCompleteSFX = sfx;

  // Created before the section builders run, because they write their rectangles straight into it.
  auto* layout = root->AddComponent<PlayLayout>();
  layout->hud = hud;
  layout->canvas = ui.canvasRect;
  ui.layout = layout;
  BuildTopBar(scene, root, assets, tablet, *hud, ui, *layout);
  BuildColourButtons(scene, root, assets, *hud, ui, *layout);
  BuildWinPanel(scene, root, assets, *hud, ui, *layout);
  // The card goes over the win panel, so the confetti falls behind the score and the praise.
  BuildCard(scene, root, assets, mainCamera, ui, *layout);
  // Has to follow BuildCard, as ui.card is null until then.
  layout->card = ui.card;

  // The play area: below the top bar's strip, above the colour buttons.
  ui.p1 = Marker(scene, "P1", root, {0.0f, 0.0f}, {0.0f, 0.0f});
  // With no offset, the two markers span the whole root from its lower left to its upper right
  // corner, until the layout moves them in.
  ui.p2 = Marker(scene, "P2", root, {1.0f, 1.0f}, {0.0f, 0.0f});
  layout->p1 = ui.p1;
  layout->p2 = ui.p2;
  // Comes last, once the card and both markers are stored; earlier, the layout would find pointers
  // that are still unset.
  layout->Apply();
  return ui;
}

// Call it after BuildPlayUI, whose root becomes the parent. Being added last, the hint is drawn
// over the card and the win panel.
TutorialHint* BuildTutorialHint(Scene& scene, const PlayUI& ui, const UiAssets& a) {
  Scene::BuildScope scope(scene);
  GameObject* root = Filler(scene, "TutorialHint", ui.root);
  auto* hint = root->AddComponent<TutorialHint>();
  hint->group = root->AddComponent<CanvasGroup>();
  // The ripple, finger and plate all hang from the lower left corner, so one coordinate system
  // serves the three.
  const Vec2 corner{0.0f, 0.0f};
  GameObject* ripple = Element(scene, "Ripple", root, corner, {0.0f, 0.0f}, {150.0f, 150.0f});
  AddImage(ripple, a.colorRing, Hex(0xFF5C8A, 0.8f));
  hint->ripple = RectOf(ripple);
  // The fingertip: a soft white pad with a ring, pressed in a loop.
  GameObject* finger = Element(scene, "Finger", root, corner, {0.0f, 0.0f}, {110.0f, 110.0f});
  AddImage(finger, a.colorDisc, Hex(0xFFFFFF, 0.92f));
  AddImage(Element(scene, "Ring", finger, kCentre, {0.0f, 0.0f}, {110.0f, 110.0f}), a.colorRing, Hex(0xFF5C8A));
  hint->finger = RectOf(finger);

  GameObject* plate = Element(scene, "Plate", root, corner, {0.0f, 0.0f}, {600.0f, 200.0f});
  AddImage(plate, a.plate, Hex(0xFFFFFF, 0.97f))->preserveAspect = false;
  hint->plate = RectOf(plate);
  hint->text = AddText(Element(scene, "Text", plate, kCentre, {0.0f, 30.0f}, {560.0f, 80.0f}), "", 58.0f, true, kInk);
  GameObject* skip = Element(scene, "Skip", plate, kCentre, {0.0f, -50.0f}, {220.0f, 70.0f});
  // Fully transparent, yet still an image of 220 by 70: it gives the button its touch area while
  // the word alone is visible.
  AddImage(skip, a.whiteSquare, Hex(0xFFFFFF, 0.0f), true);
  AddText(Element(scene, "Label", skip, kCentre, {0.0f, 0.0f}, {220.0f, 70.0f}), "SKIP", 40.0f, true, kSoftInk);
  TutorialHint* h = hint;
  hint->skipButton = AddButton(skip, [h] { h->Skip(); });
  root->SetActive(false);
  return hint;
}

// Only addresses are stored, so the camera must outlive the motion, and the motion must outlive
// the layout that points to it.
void ConfigureCameraMotion(CameraMotion& motion, Camera& camera, const PlayUI& ui) {
  motion.camera = &camera;
  motion.canvasRectTransform = ui.canvasRect;
  motion.p1RectTransform = ui.p1;
  motion.p2RectTransform = ui.p2;
  motion.p3RectTransform = ui.p3;
  motion.p4RectTransform = ui.p4;
  motion.captureImage = ui.captureImage;
  // The link back from the layout, made here because BuildPlayUI runs without a camera motion. A
  // PlayUI without a layout is accepted.
  if (ui.layout) ui.layout->cameraMotion = &motion;
  // The ink, the marks' glow and a little air around every picture.
  motion.framePadding = 12.0f;
  // Pictures are 100-200 units across: the first outline may be small, but the view never closes in on
  // less than about 140 units of height, nor backs off so far that a picture looks lost.
  motion.minOrthographicSize = 70.0f;
  // An orthographic size is half the visible height, so 260 shows at most 520 units, just as 70
  // shows 140.
  motion.maxOrthographicSize = 260.0f;
  motion.maxHorizontalTranslate = 80.0f;
  motion.maxVerticalTranslate = 80.0f;
}

// The trail hangs under the word and follows its pop and drift, while the firework hangs under the
// root and does not.
CoolEffect* BuildCoolEffect(Scene& scene, const UiAssets& assets, GameObject* parent) {
  Scene::BuildScope scope(scene);
  GameObject* root = scene.CreateObject("CoolEffect", parent);
  auto* effect = root->AddComponent<CoolEffect>();

  auto* firework = scene.CreateObject("Firework", root)->AddComponent<ParticleSystem>();
  firework->ConfigureBurst(42, 120.0f, 0.9f, 7.0f);
  firework->sprites = {assets.sparkle, assets.star};
  firework->colors = kPartyColours;
  // Higher orders are drawn on top: the firework at 400, the trail at 405 and the word at 410.
  // Keep that sequence, or sparks will cover the word.
  firework->sortingOrder = 400;
  firework->seed = 31;
  effect->pfxFirework = firework;

  GameObject* word = scene.CreateObject("Word", root);
  auto* renderer = word->AddComponent<SpriteRenderer>();
  renderer->sortingOrder = 410;
  // Invisible until the clip's alpha curve brings it up, so nothing shows before the first pop.
  renderer->color = {1.0f, 1.0f, 1.0f, 0.0f};
  effect->wordRenderer = renderer;

  auto* anim = word->AddComponent<Animation>();
  AnimationClip pop;
  pop.name = "Pop";
  pop.length = 1.3f;
  // Each key holds a time, a value, and the slopes into and out of it. The word shoots up to 1.25
  // at 0.14 s, dips to 0.94, settles at 1 by 0.36 s, holds until 1.0 s and shrinks to 0.75 at 1.3
  // s. All three curves end at the clip's length, so a new length means moving their last keys as
  // well.
  pop.scale = AnimationCurve({{0.0f, 0.0f, 0.0f, 12.0f},
                              {0.14f, 1.25f, 0.0f, 0.0f},
                              {0.26f, 0.94f, 0.0f, 0.0f},
                              {0.36f, 1.0f, 0.0f, 0.0f},
                              {1.0f, 1.0f, 0.0f, 0.0f},
                              {1.3f, 0.75f, -1.0f, 0.0f}});
  // Opaque up to 0.95 s and gone at 1.3 s, so the fade begins just before the word starts to
  // shrink.
  pop.alpha = AnimationCurve({{0.0f, 1.0f, 0.0f, 0.0f}, {0.95f, 1.0f, 0.0f, 0.0f}, {1.3f, 0.0f, 0.0f, 0.0f}});
  pop.offsetY = AnimationCurve::Linear(0.0f, 0.0f, 1.3f, 16.0f);
  anim->clips.push_back(pop);
  effect->animation = anim;

  auto* trail = scene.CreateObject("Trail", word)->AddComponent<ParticleSystem>();
  trail->ConfigureTrail(3.0f, 0.6f, 5.0f);
  // One short run per pop, so the trail never draws a streak when the effect jumps to its next place.
  trail->looping = false;
  // At 18 sparks a second this gives about 18 per run, and the emission ends before the 1.3 s clip
  // does.
  trail->duration = 1.0f;
  trail->rateOverTime = 18.0f;
  trail->sprites = {assets.sparkle};
  trail->colors = {Hex(0xFFFFFF), Hex(0xFFE66B)};
  trail->sortingOrder = 405;
  trail->seed = 37;
  effect->pfxWordTail = trail;

  // The word sprites are drawn about 15 world units tall over the picture, whatever their pixel size.
  for (const SpritePtr& s : assets.praiseWords) {
    // FromLoaded leaves out nulls, but a set put together elsewhere may contain them, and the next
    // line reads the sprite's rect.
    if (!s) continue;
    // Pixels per world unit: a rect.w of 300 gives 20, so those 300 pixels span 15 units. A new
    // sprite is made on the same texture, and the original keeps its own scale.
    const float ppu = s->rect.w / 15.0f;
    effect->coolWorldSprites.push_back(Sprite::Create(s->name, s->texture, s->rect, ppu, {0.5f, 0.5f}));
  }
  // Keeps at least one entry in the list, even if it is null, when there are no praise words.
  if (effect->coolWorldSprites.empty()) effect->coolWorldSprites.push_back(nullptr);
  return effect;
}

// Hung under the camera's object, so the backdrop moves and turns with the view.
PhotoBackdrop* BuildPhotoBackdrop(Scene& scene, Camera& camera, CameraMotion& motion, const UiAssets& assets) {
  Scene::BuildScope scope(scene);
  GameObject* obj = scene.CreateObject("PhotoBackdrop", camera.gameObject());
  auto* backdrop = obj->AddComponent<PhotoBackdrop>();
  backdrop->camera = &camera;
  backdrop->cameraMotion = &motion;
  // Both layers use the same white square: a tint multiplies the sprite's colour, so white comes
  // out as exactly the colour passed in. They start disabled, or they would cover the view as soon
  // as they are built.
  auto layer = [&](const char* name, Rgba colour, int order) {
    auto* r = scene.CreateObject(name, obj)->AddComponent<SpriteRenderer>();
    r->sprite = assets.whiteSquare;
    r->color = colour;
    r->sortingOrder = order;
    r->SetEnabled(false);
    return r;
  };
  backdrop->fill = layer("Fill", kBackdrop, PhotoBackdrop::kSortingOrder);
  // One order above the fill, so the paper lies on top of it.
  backdrop->paper = layer("Paper", Hex(0xFFFFFF), PhotoBackdrop::kSortingOrder + 1);
  return backdrop;
}

}  // namespace db
