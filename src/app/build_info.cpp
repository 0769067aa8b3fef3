/*
 * Joins the app version with the DB_GIT_DESCRIBE text compiled in from the generated header, so
 * the git part changes only with a rebuild.
 */
#include "app/build_info.h"

#include "git_describe.h"  // generated at every build into <build>/generated
#include "platform/core/device.h"

namespace db {

std::string BuildInfo::GitDescribe() { return DB_GIT_DESCRIBE; }

std::string BuildInfo::VersionLine() {
  std::string line = "doodlebloom " + std::string(Device::AppVersion());
  std::string describe = GitDescribe();
  if (!describe.empty()) line += " (git " + describe + ")";
  return line;
}

}  // namespace db
