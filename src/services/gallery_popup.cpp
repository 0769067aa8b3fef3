/*
 * Show writes one log line and leaves the popup's fields untouched.
 */
#include "services/gallery_popup.h"

#include "platform/log.h"

namespace db {

void GalleryPopup::Show() { Log::Info("Gallery popup: shown"); }

}  // namespace db
