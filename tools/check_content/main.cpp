// check-content [PATH]: checks the pictures of a content folder (default: the project's content/) and
// prints each fault as "file: json-path: what is wrong". Exit code 1 on any fault, 0 when all is well.
#include <iostream>

#include "game/content_check.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::cerr << "usage: check-content [CONTENT_DIR | PICTURE_DIR | PICTURE.json]\n";
    return argc > 2 ? 2 : 0;
  }
  std::filesystem::path path = argc == 2 ? std::filesystem::path(argv[1]) : std::filesystem::path("content");
  return db::ContentCheck::Run(path, std::cout, std::cerr);
}
