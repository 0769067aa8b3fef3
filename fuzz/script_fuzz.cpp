// A script as `--script` reads it: from a file (size and nesting limits, JSON, an array of steps), then
// run step by step by the script runner with the basic verbs, a bounded number of frames.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/automation.h"
#include "platform/core/frame_loop.h"
#include "platform/core/log.h"
#include "platform/media/input.h"
#include "platform/media/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/doodlebloom-fuzz-script-" + std::to_string(::getpid()) + ".json";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::string error;
  auto steps = db::automation::Runner::LoadFile(path, error);
  if (!steps) return 0;

  db::Input::Reset();
  db::Screen::SetResolution(540, 960);
  db::FrameLoop loop;
  db::automation::Runner runner(loop, std::move(*steps));
  loop.onInput = [&runner] {
    runner.BeforeFrame();
    db::Input::ProcessFrame();
  };
  // Long waits in the input are cut short: what is fuzzed is reading and starting steps.
  for (int frame = 0; frame < 200 && !runner.finished(); ++frame) loop.Step();
  db::Input::Reset();
  db::Log::Clear();
  return 0;
}
