// A slot in the stored profile for short-lived values; it holds nothing yet and is stored as {}.
#pragma once

#include "platform/core/json.h"

namespace db {

struct TempData {};
DB_RECORD(TempData)

}  // namespace db
