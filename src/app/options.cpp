/*
 * Turns the command line into an Options value and supplies the defaults for the content folder
 * and the store page. ParseOptions binds most options straight to fields of the caller's Options,
 * so parsing fills them directly; the size, render and choose options pass through local strings
 * and are converted afterwards. Rules that concern a single value or the need for --headless are
 * left to CLI11, while empty paths, the size format, the ad network and the clash of --script with
 * --autoplay are tested after the parse. The caller goes on to run a mode only when it gets -1.
 */
#include "app/options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/build_info.h"
#include "app/key_commands.h"
#include "platform/core/game_files.h"

namespace db {

std::string DefaultContentDir() { return GameFiles::ContentDir().string(); }

std::string ContentDirOf(const Options& options) {
  return options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
}

// DB_STORE_URL has to be defined as a quoted string literal, since it is returned as it stands.
std::string DefaultStoreUrl() {
#ifdef DB_STORE_URL
  return DB_STORE_URL;
#else
  return "appstream://com.doodlebloom.game";
#endif
}

namespace {

// A finite number of seconds above 0. NaN would pass a plain "greater than zero" test and switch the
// limit off; the message stays short whatever was typed.
CLI::Validator PositiveSeconds() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // strtod stops at the first character it cannot use, so comparing `end` with the end of
        // the text refuses anything left over: "5s" leaves `end` on the s. A number too large for
        // a double, such as "1e999", becomes infinity and fails isfinite. CLI11 takes the empty
        // string returned here as approval and other text as the error message.
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(v) && v > 0) return {};
        // Text of more than 24 characters is cut to 21 plus three dots, so what is shown never
        // exceeds 24.
        std::string shown = text.size() > 24 ? text.substr(0, 21) + "..." : text;
        return "must be a number of seconds above 0, got \"" + shown + "\"";
      },
      "SECONDS>0");
}

}  // namespace

// Since options are bound to fields of `o`, a return other than -1 can leave some of them already
// overwritten; use `o` only after -1.
int ParseOptions(int argc, char** argv, Options& o) {
  CLI::App app{
      "Doodlebloom: trace the outlines of a picture, then colour it in.\n"
      "Without --headless it opens a window; the mouse acts as one finger.",
      "doodlebloom"};
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.set_version_flag("--version", [] { return BuildInfo::VersionLine(); }, "Print the version and exit");
  app.footer(KeyCommands::Help() +
             "\nPictures you keep (the win panel's save button, the album's export) go to Doodlebloom in your\n"
             "pictures folder: XDG_PICTURES_DIR from user-dirs.dirs, else ~/Pictures. The album of finished\n"
             "pictures is kept with your progress in the data folder.\n");

  // CLI11 keeps references to these strings until the parse, so they have to live as long as
  // `app`. Their starting texts are also what the conversions below see when an option is not
  // given.
  std::string size;
  std::string render = "every";
  std::string choose = "right";
  auto* dataDirOpt = app.add_option("--data-dir", o.dataDir,
                 "Folder for progress, settings and the log (default: $XDG_DATA_HOME/doodlebloom, "
                 "else ~/.local/share/doodlebloom)");
  auto* contentOpt = app.add_option("--content", o.contentDir,
                 "Content folder to play: one with levels.json and levels/ (default: the built-in content)");
  auto* seedOpt = app.add_option("--seed", o.seed, "Seed of the game's random source (default 1)");
  auto* sizeOpt = app.add_option("--size", size, "Window or offscreen size in pixels, WxH (default 540x960)");
  app.add_option("--store-url", o.storeUrl,
                 "Page the rate prompt opens for a four- or five-star rating (default: " + DefaultStoreUrl() + ")");
  app.add_flag("--dev", o.dev, "Show the developer controls: level field, skip and back-stage buttons");

  app.add_option("--ads", o.ads,
                 "Ad network: house (the game's own cards, the default) or scripted:FILE (fills, failures and "
                 "revenue from a JSON script; see docs/automation.md)");
  app.add_option("--remote-config", o.remoteConfig,
                 "Fetch the remote configuration from this http(s):// or file:// URL (default: the "
                 "remoteConfigUrl setting; none: the built-in values)");
  app.add_option("--remove-ads", o.removeAds,
                 "yes: no more interstitials or banner (rewarded ads stay on offer); no: show them again. "
                 "Kept in the profile")
      ->check(CLI::IsMember({"yes", "no"}));

  // The options below that name this flag in needs() are refused by CLI11 as a usage error when
  // --headless is absent.
  auto* headless = app.add_flag("--headless", o.headless,
                                "Run without a window, drawing into an offscreen surface with simulated time");
  auto* scriptOpt = app.add_option("--script", o.script,
                                   "Headless: run the steps of this JSON script, or - for standard input "
                                   "(see docs/automation.md)")
      ->needs(headless);
  app.add_option("--autoplay", o.autoplay, "Headless: play N whole levels, tapping next after each")
      ->needs(headless)
      ->check(CLI::Range(1, 100000));
  app.add_option("--choose", choose, "Headless: which colour autoplay picks: right, wrong or first (default right)")
      ->needs(headless)
      ->check(CLI::IsMember({"right", "wrong", "first"}));
  auto* screenshotOpt =
      app.add_option("--screenshot", o.screenshot, "Headless: save the last frame as this PNG file")->needs(headless);
  auto* cardOpt = app.add_option("--export-card", o.exportCard,
                                 "Headless: save the photo card of the won level as this PNG file (a bare name "
                                 "goes to the pictures folder, Doodlebloom in XDG_PICTURES_DIR)")
                      ->needs(headless);
  auto* pictureOpt = app.add_option("--export-picture", o.exportPicture,
                                    "Headless: save the level's picture alone, 2048 px on its long side, as this "
                                    "PNG file (a bare name goes to the pictures folder)")
                         ->needs(headless);
  auto* timelapseOpt =
      app.add_option("--export-timelapse", o.exportTimelapse,
                     "Headless: after the run, play the level or gallery picture won last again (else the album's newest time-lapse) "
                     "and save it as an animated GIF (a bare name goes to the pictures folder)")
          ->needs(headless);
  auto* dumpOpt = app.add_option("--dump-state", o.dumpState,
                                 "Headless: write the state dump as JSON to FILE, or - for stdout")
      ->needs(headless);
  auto* renderOpt = app.add_option("--render", render,
                                   "Headless: draw every frame, only the last one, or none (default every)")
                        ->needs(headless)
                        ->check(CLI::IsMember({"every", "last", "none"}));
  app.add_option("--fps", o.fps, "Headless: simulated frames per second (default 60)")
      ->needs(headless)
      ->check(CLI::Range(1, 1000));
  app.add_option("--max-seconds", o.maxSeconds, "Headless: end a run after this many game seconds (default 600)")
      ->needs(headless)
      ->check(PositiveSeconds());

  auto* check = app.add_subcommand("check-content", "Check every picture of a content folder and name each fault");
  check->add_option("DIR", o.checkContentPath,
                    "Content folder, picture folder or picture file (default: --content, else the built-in content)");
  // This --content belongs to the subcommand: written after check-content it fills
  // checkContentPath. Written before the subcommand it is the game's own option and fills
  // contentDir, which main falls back on through ContentDirOf while checkContentPath is empty.
  check->add_option("--content", o.checkContentPath, "The same as DIR");

  auto* import = app.add_subcommand("import-svg", "Turn an SVG picture into a level file and its icon");
  o.importCommand.AddOptions(*import);

  // CallForHelp and CallForVersion derive from ParseError in CLI11, so they must be caught first;
  // otherwise --help would end as a usage error with code 2. For these two app.exit prints the
  // text and returns 0.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "doodlebloom: " << e.what() << "\n" << "Run 'doodlebloom --help' for the options.\n";
    return 2;
  }

  // An empty path would silently mean "the default" (or the current folder); say so instead.
  for (const CLI::Option* opt : {dataDirOpt, contentOpt, scriptOpt, screenshotOpt, cardOpt, pictureOpt, timelapseOpt, dumpOpt}) {
    // Testing count() first lets an option that was not given keep its empty default; only an
    // explicit empty value, as in --data-dir "", is refused.
    if (opt->count() > 0 && opt->as<std::string>().empty()) {
      std::cerr << "doodlebloom: " << opt->get_name() << " needs a path, got an empty one\n";
      return 2;
    }
  }

  o.checkContent = check->parsed();
  o.importSvg = import->parsed();
  // The count tells an explicit --seed 1 from the default seed, which is also 1.
  o.seedGiven = seedOpt->count() > 0;
  o.renderGiven = renderOpt->count() > 0;
  // IsMember has already refused other words, so the last branch stands for "every" here and for
  // "right" in the next line.
  o.render = render == "last" ? Options::Render::Last : render == "none" ? Options::Render::None : Options::Render::Every;
  o.choose = choose == "wrong" ? Options::Choose::Wrong : choose == "first" ? Options::Choose::First : Options::Choose::Right;
  if (sizeOpt->count() > 0) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // Exactly three conversions must succeed: "540x960" gives 3, "540x" gives 2, and "540x960px"
    // gives 4 because `extra` catches the p. The limits are inclusive, so 64x8192 passes.
    if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 ||
        h < 64 || w > 8192 || h > 8192) {
      std::cerr << "doodlebloom: --size must be WxH with each side from 64 to 8192 pixels, got \"" << size << "\"\n";
      return 2;
    }
    o.width = w;
    o.height = h;
    o.sizeGiven = true;
  }
  // The prefix "scripted:" has nine characters, so a size of exactly 9 means that no file name
  // follows it.
  if (o.ads != "house" && (o.ads.rfind("scripted:", 0) != 0 || o.ads.size() == 9)) {
    std::cerr << "doodlebloom: --ads must be house or scripted:FILE, got \"" << o.ads << "\"\n";
    return 2;
  }
  // Both tests mean "given": an empty --script was refused above, and CLI11 accepts --autoplay
  // only from 1 up, while its default is 0.
  if (!o.script.empty() && o.autoplay > 0) {
    std::cerr << "doodlebloom: --script and --autoplay cannot be used together\n";
    return 2;
  }
  return -1;
}

}  // namespace db
