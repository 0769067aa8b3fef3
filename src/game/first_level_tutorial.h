// Teaches the first level once per player: "Hold to draw" with a pressing finger on the first outline
// until the first touch, then "Scribble inside" on the first area until the first scribble. Stored in
// the preferences once it has run (or been skipped), never shown in gallery play or on later levels.
#pragma once

#include <string_view>

#include "game/script.h"
#include "platform/core/scene.h"
#include "screens/tutorial_hint.h"

namespace db {

class FirstLevelTutorial : public Component {
 public:
  static constexpr std::string_view kDoneKey = "tutorial_done";
  static constexpr const char* kHoldText = "Hold to draw";
  static constexpr const char* kScribbleText = "Scribble inside";

  Ref<Script> script;
  Ref<TutorialHint> hint;

  enum class Step { Hold, Scribble, Done };
  Step step() const { return step_; }

  void Start() override;
  void Update() override;

 private:
  void Finish();

  Step step_ = Step::Hold;
};

}  // namespace db
