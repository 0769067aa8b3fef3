// Catches bad content before a player meets it: the rules a picture must follow beyond the form of its
// file (which LevelLoader checks while reading), and the check-content entry point that checks a whole
// content folder and reports every fault as "file: json-path: what is wrong".
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "game/level_loader.h"

namespace db {

class ContentCheck {
 public:
  ContentCheck() = delete;

  // The content rules of a read picture; faults are appended.
  //  - the sample limits of ContentLimits, judged before anything samples (a picture past the
  //    picture-wide one gets that fault alone), and the order and sorting-order ranges;
  //  - every spline has at least two control points;
  //  - colour splines (and their children) are closed polygons, clockwise in y-up, not crossing themselves;
  //  - ColorAreaPoints has coverage points, an accurateColorIndex in 0..2, and its start point and
  //    coverage points inside the area (its polygon or a child polygon);
  //  - no colour spline without ColorAreaPoints comes before one with it (areas and their camera bounds
  //    are matched by index), and at least one has it;
  //  - a GalleryAreaExtension's targetOrthographicSize is positive and within its limit.
  static void CheckPicture(const Picture& picture, const std::string& file, std::vector<ContentFault>& faults);

  // The colours of every area: its three colours stay apart with normal vision, protanopia,
  // deuteranopia and tritanopia, and get three different names (ColourVision::FindConfusion). A picture
  // that falls short is still playable, so the game loads it; check-content and the importer hold
  // content to it.
  static void CheckColours(const Picture& picture, const std::string& file, std::vector<ContentFault>& faults);

  // Reads and checks one picture file (CheckPicture and CheckColours); `file` names it in the faults.
  static std::vector<ContentFault> CheckPictureFile(const std::filesystem::path& path, const std::string& file);

  struct Report {
    int pictures = 0;     // picture files checked
    bool table = false;   // a level table was checked
    int levels = 0;       // regular levels and gallery pictures the table lists without fault
    int galleryPictures = 0;
    std::vector<ContentFault> faults;
  };
  // A content folder (one with levels.json): the table, the pictures it lists and every other picture
  // in its levels folder. Any other folder: every *.json in it. A file: that picture.
  static Report CheckPath(const std::filesystem::path& path);

  // The check-content command: each fault on `out`, exit code 1 when there is any; otherwise a one-line
  // summary and 0. A path that does not exist gives a message on `err` and 2.
  static int Run(const std::filesystem::path& path, std::ostream& out, std::ostream& err);
};

}  // namespace db
